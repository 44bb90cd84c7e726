#pragma once

#include <string>
#include "opennurbs_system.h"

// Where IsValid() and the archive writer explain what they found. Prints to a
// FILE (stdout by default) or collects the text in a string.
class ON_CLASS ON_TextLog {
  public:
    ON_TextLog();
    explicit ON_TextLog(FILE* fp);
    explicit ON_TextLog(std::string& text);
    ON_TextLog(const ON_TextLog&) = delete;
    ON_TextLog& operator=(const ON_TextLog&) = delete;

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    FILE* m_fp = nullptr;
    std::string* m_text = nullptr;
};
