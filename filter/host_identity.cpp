/*
 * Works out which host loaded the module: the internal name in the host's exported version record
 * is matched case-blind, as a leading part, against an ordered table to get a signature.
 * ModuleHost finds the record through the loader once and caches it, and HostIs compares
 * signatures by family against it.
 */
#include "filter/host_identity.h"

#include <dlfcn.h>

#include <cstring>

namespace {

struct KnownHost {
    const char* name;
    uint32_t signature;
};

// Matched in this order: the first entry that fits wins.
constexpr KnownHost kKnownHosts[] = {
    {"CorelDrw", PI_CODE('C', 'd', 'r', 'w')},
    {"PhotoPnt", PI_CODE('M', 'p', 'r', 'n')},
    {"DeBabelizer Pro", PI_CODE('B', 'A', 'B', 'L')},
    {"Adobe After Effects", PI_CODE('F', 'X', 'T', 'C')},
    {"Adobe Illustrator", PI_CODE('A', 'R', 'T', '5')},
    {"PM5", PI_CODE('A', 'L', 'D', '5')},
    {"PM6", PI_CODE('A', 'L', 'D', '6')},
    {"PM65", PI_CODE('A', 'D', '6', '5')},
    {"PhotoDeluxe", PI_CODE('P', 'H', 'U', 'T')},
    {"Photoshp", PI_CODE('8', 'B', 'I', 'M')},
    {"Adobe Premiere", kHostPremiere},
};

// Families of signatures; a signature in none of them is a family of its own.
constexpr uint32_t kFamilies[][4] = {
    {PI_CODE('A', 'R', 'T', '3'), PI_CODE('A', 'R', 'T', 'Z'), PI_CODE('A', 'R', 'T', 'Y'),
     PI_CODE('A', 'R', 'T', '5')},
    {PI_CODE('A', 'L', 'D', '5'), PI_CODE('A', 'L', 'D', '6'), PI_CODE('A', 'D', '6', '5'), 0},
};

// The longest name that can match anything.
constexpr std::size_t kMaxNameLength = 255;

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Index of the family holding the signature, or -1. Zero cells pad short rows and are skipped, so
// signature 0 belongs to no family.
int FamilyOf(uint32_t signature) {
    for (int f = 0; f < int(std::size(kFamilies)); ++f)
        for (uint32_t member : kFamilies[f])
            if (member != 0 && member == signature) return f;
    return -1;
}

}  // namespace

uint32_t MatchHostName(std::string_view name) {
    if (name.size() > kMaxNameLength) return 0;
    for (const KnownHost& host : kKnownHosts) {
        const std::size_t entryLength = std::strlen(host.name);
        // Example: "photo" fits PhotoPnt first, so PhotoDeluxe and Photoshp are never reached. The
        // length test also keeps host.name[i] in range.
        if (name.size() > entryLength) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = Fold(name[i]) == Fold(host.name[i]);
        if (same) return host.signature;
    }
    return 0;
}

HostIdentity IdentifyHost(const PiHostVersion* record) {
    HostIdentity identity;
    // A null or short record gives the default identity: signature 0, versions 0.
    if (!record || record->recordSize < sizeof(PiHostVersion)) return identity;
    // An empty name would be the leading part of every entry; it names no host.
    if (record->internalName && record->internalName[0] != '\0')
        identity.signature = MatchHostName(record->internalName);
    identity.major = record->major;
    identity.minor = record->minor;
    identity.fix = record->fix;
    identity.hasFixedInfo = record->hasFixedInfo != 0;
    // Build stage and OS family are read only when the record says it carries them; otherwise they
    // stay 0.
    if (identity.hasFixedInfo) {
        identity.buildStage = record->buildStage;
        identity.osFamily = record->osFamily;
    }
    return identity;
}

bool SameHostFamily(uint32_t a, uint32_t b) {
    // Equal signatures always match. ART3 and ART5 share a family; ALD5 and ART5 do not.
    if (a == b) return true;
    const int family = FamilyOf(a);
    return family >= 0 && family == FamilyOf(b);
}

const HostIdentity& ModuleHost() {
    // Initialised once, on the first call, even under concurrent calls. A missing symbol gives a
    // null record, so an unknown host.
    static const HostIdentity host =
        IdentifyHost(static_cast<const PiHostVersion*>(dlsym(RTLD_DEFAULT, PI_HOST_VERSION_SYMBOL)));
    return host;
}

bool HostIs(uint32_t signature) {
    const uint32_t host = ModuleHost().signature;
    // An unknown host never matches, not even signature 0.
    return host != 0 && SameHostFamily(host, signature);
}
