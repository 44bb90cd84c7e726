#pragma once
// A fresh in-memory host per test: a new session, a registry file of the
// test's own, and a console that answers from a list and keeps what is shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "kvconsole.h"
#include "kvhost.h"
#include "utf8.h"

class CannedConsole final : public kvconsole::Backend {
  public:
    std::deque<std::wstring> answers;
    std::wstring shown;
    void write(const std::wstring& text) override { shown += text; }
    bool readLine(const std::wstring& prompt, std::wstring& line) override {
        shown += prompt;
        if (answers.empty()) {
            m_ended = true;
            return false;
        }
        line = answers.front();
        answers.pop_front();
        shown += line + L"\n";
        return true;
    }
    bool ended() const override { return m_ended; }

  private:
    bool m_ended = false;
};

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Not temp_directory_path: a host session points TMP at its own folder.
        const char* base = std::getenv("TMPDIR");
        m_folder = std::filesystem::path(base && *base ? base : "/tmp") /
                   ("kvtest-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        registryFile = m_folder / "registry.reg";
        setenv("CADHOST_REGISTRY", registryFile.c_str(), 1);
        kvconsole::SetBackend(&console);
        kvhost::StartSession();
    }
    void TearDown() override {
        kvhost::EndSession();
        kvconsole::SetBackend(nullptr);
        unsetenv("CADHOST_REGISTRY");
        std::filesystem::remove_all(m_folder);
    }
    const std::filesystem::path& folder() const { return m_folder; }
    void Answer(std::initializer_list<const wchar_t*> lines) {
        for (const wchar_t* line : lines)
            console.answers.push_back(line);
    }
    bool Shows(const std::wstring& text) const { return console.shown.find(text) != std::wstring::npos; }

    CannedConsole console;
    std::filesystem::path registryFile;

  private:
    std::filesystem::path m_folder;
};
