// The setup wizard's install state: what the searches and the check for an existing installation
// found. Page flow, conditions and texts depend on it.
#pragma once

namespace setup {

enum class InstallState {
    NotFound = 0,       // no host and no installation found, or a folder chosen by hand
    HostFound = 1,      // a host folder was found by a search
    PortalPresent = 2,  // the portal is installed but this title's profile is not in its folder
    Update = 3,         // the installed portal or title is older than this setup's
    Newest = 4,         // the installed portal and title are at least as new
};

// PortalPresent, Update or Newest: the portal is installed.
constexpr bool IsExisting(InstallState state) {
    return state == InstallState::PortalPresent || state == InstallState::Update ||
           state == InstallState::Newest;
}

}  // namespace setup
