#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acdocman.h"
#include "acedads.h"
#include "afxwin.h"
#include "hoststate.h"
#include "kvdrawing.h"
#include "kvfiles.h"
#include "kvhost.h"
#include "utf8.h"

ACRX_DEFINE_MEMBERS(AcApDocument, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocManagerReactor, AcRxObject)
ACRX_DEFINE_MEMBERS(AcApDocManager, AcRxObject)

AcApDocument::AcApDocument(const ACHAR* fileName) : m_fileName(fileName ? fileName : L"") {}

namespace {

class DocumentManager final : public AcApDocManager {
  public:
    ~DocumentManager() override { closeAll(); }

    AcApDocument* curDocument() const override {
        return m_documents.empty() ? nullptr : m_documents.back().get();
    }
    AcApDocument* mdiActiveDocument() const override { return curDocument(); }
    int documentCount() const override { return static_cast<int>(m_documents.size()); }
    void addReactor(AcApDocManagerReactor* reactor) override {
        if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
            m_reactors.push_back(reactor);
    }
    void removeReactor(AcApDocManagerReactor* reactor) override {
        m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
    }
    void pushResourceHandle(HINSTANCE resource) override {
        m_resourceStack.push_back(AfxGetResourceHandle());
        AfxSetResourceHandle(resource);
    }
    void popResourceHandle() override {
        // A pop without its push leaves the resource module as it is.
        if (m_resourceStack.empty()) return;
        AfxSetResourceHandle(m_resourceStack.back());
        m_resourceStack.pop_back();
    }

    int reactorCount() const { return static_cast<int>(m_reactors.size()); }
    void open(const std::wstring& fileName) {
        m_documents.push_back(std::make_unique<AcApDocument>(fileName.c_str()));
        AcApDocument* document = m_documents.back().get();
        for (AcApDocManagerReactor* reactor : std::vector<AcApDocManagerReactor*>(m_reactors)) {
            reactor->documentCreated(document);
            reactor->documentBecameCurrent(document);
        }
    }
    void closeAll() {
        while (!m_documents.empty()) {
            AcApDocument* document = m_documents.back().get();
            // A copy: a reactor may remove itself while it is told.
            for (AcApDocManagerReactor* reactor : std::vector<AcApDocManagerReactor*>(m_reactors))
                reactor->documentToBeDestroyed(document);
            m_documents.pop_back();
        }
    }

  private:
    std::vector<std::unique_ptr<AcApDocument>> m_documents;
    std::vector<AcApDocManagerReactor*> m_reactors;
    std::vector<HINSTANCE> m_resourceStack;
};

// The document manager exists from the moment the host runtime is loaded,
// so that modules built into a program find it during static initialisation.
std::unique_ptr<DocumentManager>& Manager() {
    static std::unique_ptr<DocumentManager> manager = std::make_unique<DocumentManager>();
    return manager;
}

std::string tempFolder;
// What TEMP and TMP said before the session replaced them.
std::pair<bool, std::string> savedEnvironment[2];
const char* const temporaryVariables[2] = {"TEMP", "TMP"};

void RemoveTempFolder() {
    if (tempFolder.empty()) return;
    kvwin32::SetReplacementJournal("");
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder, ignored);
    tempFolder.clear();
    kvhost::detail::SetTempPrefix(L"");
    for (int i = 0; i < 2; ++i) {
        if (savedEnvironment[i].first)
            setenv(temporaryVariables[i], savedEnvironment[i].second.c_str(), 1);
        else
            unsetenv(temporaryVariables[i]);
    }
}

const char* const kTempFolderPrefix = "cadhost-";

// A host killed before it ended left its private folder, and perhaps the
// temporary file of a save it was writing, noted in that folder. Each folder
// names its process; only those of this user whose process is gone are
// cleared, so nothing of a running host is touched.
void RemoveLeftovers(const std::string& base) {
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    std::vector<std::pair<std::string, long>> dead;
    const size_t prefix = std::strlen(kTempFolderPrefix);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, kTempFolderPrefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix, &end, 10);
        if (pid <= 0 || *end != '-' || pid == getpid()) continue;
        struct stat info {};
        const std::string folder = base + "/" + name;
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        dead.emplace_back(folder, pid);
    }
    closedir(dir);
    for (const auto& [folder, pid] : dead) {
        kvwin32::RemoveNotedTemporaryFiles(folder, pid);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

bool CreateTempFolder() {
    const char* variable = std::getenv("TMPDIR");
    const std::string base = variable && *variable ? variable : "/tmp";
    RemoveLeftovers(base);
    std::string pattern = base + "/" + kTempFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp creates the folder with mode 0700: private to this user.
    if (!mkdtemp(pattern.data())) return false;
    tempFolder = pattern;
    kvwin32::SetReplacementJournal(tempFolder);
    for (int i = 0; i < 2; ++i) {
        const char* old = std::getenv(temporaryVariables[i]);
        savedEnvironment[i] = {old != nullptr, old ? old : ""};
        setenv(temporaryVariables[i], tempFolder.c_str(), 1);
    }
    kvhost::detail::SetTempPrefix(kvwin32::FromUtf8(tempFolder));
    return true;
}

bool sessionRunning = false;

struct SessionHooks {
    int id;
    std::function<void()> started;
    std::function<void()> ending;
};

std::vector<SessionHooks>& Hooks() {
    static std::vector<SessionHooks> hooks;
    return hooks;
}

} // namespace

AcApDocManager* acDocManagerPtr() {
    return Manager().get();
}

namespace kvhost {

CommandInput::~CommandInput() = default;

void StartSession() {
    if (sessionRunning) EndSession();
    detail::ResetSystemVariables();
    detail::ResetCommandStack();
    detail::ResetMenus();
    if (!Manager()) Manager() = std::make_unique<DocumentManager>();
    // The new document's drawing is there before the document reactors hear of it.
    kvdrawing::NewDrawing();
    Manager()->open(L"Drawing1.dwg");
    if (!CreateTempFolder())
        acutPrintf(L"\nUnable to create the host's temporary folder: %s\n",
                   kvwin32::FromUtf8(std::strerror(errno)).c_str());
    sessionRunning = true;
    for (const SessionHooks& hook : Hooks())
        if (hook.started) hook.started();
}

void EndSession() {
    detail::UnloadAllModules();
    if (sessionRunning)
        for (const SessionHooks& hook : Hooks())
            if (hook.ending) hook.ending();
    if (Manager()) Manager()->closeAll();
    detail::ResetCommandStack();
    RemoveTempFolder();
    sessionRunning = false;
}

void CloseDocumentManager() {
    Manager().reset();
}

int RegisterSessionHooks(std::function<void()> started, std::function<void()> ending) {
    static int lastId = 0;
    Hooks().push_back(SessionHooks{++lastId, std::move(started), std::move(ending)});
    return lastId;
}

void UnregisterSessionHooks(int id) {
    auto& hooks = Hooks();
    hooks.erase(
        std::remove_if(hooks.begin(), hooks.end(), [id](const SessionHooks& h) { return h.id == id; }),
        hooks.end());
}

std::wstring TempFolder() {
    return kvwin32::FromUtf8(tempFolder);
}

int DocumentReactorCount() {
    return Manager() ? Manager()->reactorCount() : -1;
}

} // namespace kvhost
