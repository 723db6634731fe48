# Assembles the installation package: the setup program with its script set, the profiles and the
# product's files, in the folder OUT. Run with -DBIN=... -DOUT=... -DSRC=... -DCRYPTPROFILE=... -DVERSION=...
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# The product: the module, the host, the image library and the data folders beside them.
set(products shader.8bf shaderhost Shader.html help-object.png help-shaded.png)
# The setup program and the removal program it installs beside the product, with their English tables
# and page texts (shown unless the user's locale asks for Japanese).
foreach(name Installer UnInstaller InstallerLocal.so UnInstallerLocal.so Rastra.dl ${products})
    file(COPY ${BIN}/${name} DESTINATION ${OUT})
endforeach()
# The editor keeps its palettes' thumbnails beside the pictures where it may write: they are no part of
# the product.
foreach(folder Style Texture Foreground)
    file(COPY ${BIN}/${folder} DESTINATION ${OUT} PATTERN "Thumbnail*" EXCLUDE)
endforeach()
foreach(name Installer.txt UnInstaller.txt Installer.en.txt UnInstaller.en.txt License.txt License.en.txt)
    file(COPY ${SRC}/${name} DESTINATION ${OUT})
endforeach()
file(COPY ${BIN}/../product/Logo.png ${BIN}/../product/Icon.png DESTINATION ${OUT})

# The host choices beyond shaderhost, for what the build made. The GIMP bridge goes under the install
# folder's own name: GIMP runs a plug-in that lies in a folder of the same name (the GIMP choice installs
# into <plug-ins>/Sheenova-Shader). The GEGL operation goes into GEGL's plug-in folder, where GEGL (the
# gegl command, GIMP 3's filters, GIMP 2.10's GEGL tool) finds it in the product's folder and runs the
# module beside it. Each choice searches for its host program and installs only where it is found.
set(SELECT_COUNT 1)
set(HOST_CHOICES "")
set(HOST_FILES "")
macro(host_choice label letter program sub)
    math(EXPR SELECT_COUNT "${SELECT_COUNT} + 1")
    string(APPEND HOST_CHOICES "Item${SELECT_COUNT}=${label}\nDefine${SELECT_COUNT}=${letter}\n"
           "SearchFileName${SELECT_COUNT}=${program}\nSearchFileSub${SELECT_COUNT}=${sub}\n"
           "SearchFileLevel${SELECT_COUNT}=1\n")
endmacro()
if(BRIDGE)
    file(COPY_FILE ${BRIDGE} ${OUT}/Sheenova-Shader)
    file(CHMOD ${OUT}/Sheenova-Shader PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    host_choice("${GIMP_HOST}" g ${GIMP_PROGRAM} ${GIMP_SUB})
    string(APPEND HOST_FILES "[File_g]\nNumberOfItem=1\nItem1=Sheenova-Shader\n")
endif()
if(GEGL)
    file(COPY ${GEGL} DESTINATION ${OUT})
    get_filename_component(gegl_module ${GEGL} NAME)
    host_choice("GIMP and GEGL" e gegl ${GEGL_SUB})
    string(APPEND HOST_FILES "[File_e]\nNumberOfItem=1\nItem1=${gegl_module}\n")
endif()

# The portal and title profiles.
string(REPLACE "." ";" parts ${VERSION})
list(GET parts 0 major)
list(GET parts 1 minor)
# The version value the script writes into the registry: MajorVer.MinorVer with two decimals, as the
# profiles' versions read (MajorVer + MinorVer x 0.01).
string(LENGTH "${minor}" minor_digits)
if(minor_digits LESS 2)
    set(REGISTRY_VERSION "${major}.0${minor}")
else()
    set(REGISTRY_VERSION "${major}.${minor}")
endif()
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
set(files ${products} Sheenova.pro Shader.pro License.txt License.en.txt Logo.png Icon.png)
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
