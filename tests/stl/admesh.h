#pragma once
// Runs admesh (a checker nobody here wrote) on an STL file and picks the
// figures the tests compare.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace kvtest {

struct AdmeshReport {
    bool ran = false;
    std::map<std::string, long> figures; // "Number of facets" -> original count, ...
    std::string fileType;
};

inline AdmeshReport runAdmesh(const std::string& path) {
    AdmeshReport report;
    const std::string command = "admesh '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return report;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        const size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        std::string key = text.substr(0, colon);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        if (key == "File type")
            report.fileType = text.substr(colon + 2, text.find_last_not_of("\r\n ") - colon - 1);
        // Each line may carry a second figure after another colon; keep the first.
        char* end = nullptr;
        const long value = std::strtol(text.c_str() + colon + 1, &end, 10);
        if (end != text.c_str() + colon + 1 && !report.figures.count(key)) report.figures[key] = value;
    }
    report.ran = true;
    return report;
}

} // namespace kvtest
