// For tests: sets the locale variables a program reads its language from (LC_ALL, LC_MESSAGES, LANG)
// while the object lives, and puts back what was there before.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

class ScopedLocale {
  public:
    // Each variable given a value is set; nullptr unsets it.
    ScopedLocale(const char* all, const char* messages = nullptr, const char* lang = nullptr) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (const char* before = getenv(kNames[i])) previous_[i] = before;
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~ScopedLocale() {
        for (int i = 0; i < 3; ++i) {
            if (previous_[i])
                setenv(kNames[i], previous_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> previous_[3];
};
