# Assembles the installation package: the setup program with its script set, the profiles and the
# product's files, in the folder OUT. Run with -DBIN=... -DOUT=... -DSRC=... -DCRYPTPROFILE=... -DVERSION=...
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# The product: the module, the host, the image library and the data folders beside them.
set(products shader.8bf shaderhost Shader.html help-object.png help-shaded.png)
# The setup program and the removal program it installs beside the product.
foreach(name Installer UnInstaller Rastra.dl ${products})
    file(COPY ${BIN}/${name} DESTINATION ${OUT})
endforeach()
foreach(folder Style Texture Foreground)
    file(COPY ${BIN}/${folder} DESTINATION ${OUT})
endforeach()
foreach(name Installer.txt UnInstaller.txt License.txt)
    file(COPY ${SRC}/${name} DESTINATION ${OUT})
endforeach()
file(COPY ${BIN}/../product/Logo.png ${BIN}/../product/Icon.png DESTINATION ${OUT})

# The GIMP bridge, when it was built, under the install folder's own name: GIMP 2.10 runs a plug-in
# that lies in a folder of the same name (the GIMP choice installs into <plug-ins>/Sheenova-Shader).
set(SELECT_COUNT 1)
set(GIMP_CHOICE "")
set(GIMP_FILES "")
if(BRIDGE)
    file(COPY_FILE ${BRIDGE} ${OUT}/Sheenova-Shader)
    file(CHMOD ${OUT}/Sheenova-Shader PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    set(SELECT_COUNT 2)
    set(GIMP_CHOICE "Item2=GIMP 2.10\nDefine2=g\nSearchFileName2=gimp-2.10\nSearchFileSub2=../lib/gimp/2.0/plug-ins\nSearchFileLevel2=1\n")
    set(GIMP_FILES "[File_g]\nNumberOfItem=1\nItem1=Sheenova-Shader\n")
endif()

# The portal and title profiles.
string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
set(portal
    RegistName Sheenova-Shader DisplayName Sheenova-Shader DisplayIcon Icon.png DisplayImage Logo.png
    Publisher "Sheenova project" WindowName Sheenova-Shader Menu Sheenova-Shader
    LocalFolderCompany Sheenova LocalFolderProduct Shader LocalFolderVersion ${major}
    HelpLink Shader.html URLInfoAbout Shader.html URLUpdateInfo Shader.html MajorVer ${major} MinorVer ${minor})
set(title Title "2.5D Shading" Menu Sheenova-Shader DisplayImage Logo.png MajorVer ${major} MinorVer ${minor})
foreach(which Sheenova Shader)
    set(profile ${OUT}/${which}.pro)
    if(which STREQUAL "Sheenova")
        set(pairs ${portal})
    else()
        set(pairs ${title})
    endif()
    list(LENGTH pairs count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET pairs ${i} tag)
        list(GET pairs ${j} value)
        execute_process(COMMAND ${CRYPTPROFILE} set ${profile} ${tag} ${value} RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cryptprofile could not write ${tag} into ${profile}")
        endif()
    endforeach()
endforeach()

# The script: its File list names every file of the product.
set(files ${products} Sheenova.pro Shader.pro License.txt Logo.png Icon.png)
foreach(folder Style Texture Foreground)
    file(GLOB names RELATIVE ${OUT} ${OUT}/${folder}/*)
    list(SORT names)
    list(APPEND files ${names})
endforeach()
set(FILE_ITEMS "")
set(n 0)
foreach(name ${files})
    math(EXPR n "${n} + 1")
    string(APPEND FILE_ITEMS "Item${n}=${name}\n")
endforeach()
set(FILE_COUNT ${n})
configure_file(${SRC}/Installer.ini.in ${OUT}/Installer.ini @ONLY NEWLINE_STYLE CRLF)
