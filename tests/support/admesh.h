#pragma once
// Runs admesh (a checker nobody here wrote) on an STL file and picks the
// figures the tests compare.
#include <cstdio>
#include <map>
#include <regex>
#include <string>

namespace kvtest {

struct AdmeshReport {
    bool ran = false; // admesh started and exited with status 0
    std::string output;
    std::map<std::string, double> figures; // "Number of facets" -> original count, "Volume" -> ...
    std::string fileType;                  // "Binary STL file" or "ASCII STL file"
};

inline AdmeshReport runAdmesh(const std::string& path) {
    AdmeshReport report;
    const std::string command = "admesh '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        report.output.append(buffer, n);
    report.ran = pclose(pipe) == 0;
    // A line may hold two figures ("Number of parts : 2   Volume : 8.0") and a
    // second column (the count after repair); the first of each name counts.
    static const std::regex figure(
        R"(([A-Za-z][A-Za-z0-9 ]*[A-Za-z0-9])\s*:\s*([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?))");
    for (std::sregex_iterator it(report.output.begin(), report.output.end(), figure), end; it != end; ++it)
        report.figures.emplace((*it)[1].str(), std::stod((*it)[2].str()));
    static const std::regex type(R"(File type\s*:\s*([^\r\n]*[^\r\n ]))");
    std::smatch m;
    if (std::regex_search(report.output, m, type)) report.fileType = m[1];
    return report;
}

} // namespace kvtest
