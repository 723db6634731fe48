// Which host program the module runs under: looked up once per process from the version record the host
// exports, by matching its internal name against a table of known hosts.
#pragma once

#include <cstdint>
#include <string_view>

#include "filter/plugin_api.h"

struct HostIdentity {
    uint32_t signature = 0;  // 0 = a host the table does not know
    int major = 0, minor = 0, fix = 0;
    bool hasFixedInfo = false;
    int buildStage = 0;
    int osFamily = 0;
};

constexpr uint32_t kHostPremiere = PI_CODE('P', 'r', 'M', 'r');

// The signature of the first table entry that the whole name matches, letters compared without regard
// to case: the name equals the entry or its leading characters. 0 when none matches.
uint32_t MatchHostName(std::string_view internalName);

// What a version record says; an absent record is an unknown host.
HostIdentity IdentifyHost(const PiHostVersion* record);

// True when both signatures belong to one family of hosts.
bool SameHostFamily(uint32_t a, uint32_t b);

// The host of this process, identified on first use.
const HostIdentity& ModuleHost();

// True when this process's host belongs to the family of `signature`.
bool HostIs(uint32_t signature);
