// The filter's string table: user-visible texts by their ids.
#pragma once

constexpr int kStringProductTitle = 501;  // caption of the filter's message boxes
constexpr int kStringOutOfMemory = 900;
constexpr int kStringErrorCode = 901;  // printf format: the failure code, then the engine's stage
constexpr int kStringFileNotFound = 902;  // printf format: the path

// The text of a string id; empty for an id the table does not hold.
const char* FilterString(int id);
