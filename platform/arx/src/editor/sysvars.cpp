#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "acedads.h"
#include "hoststate.h"
#include "kvhost.h"
#include "utf8.h"

namespace {

struct Variable {
    Variable(std::wstring name_, short kind_, bool readOnly_, std::wstring defaultValue_, double minimum_,
             double maximum_)
        : name(std::move(name_)), kind(kind_), readOnly(readOnly_), defaultValue(std::move(defaultValue_)),
          minimum(minimum_), maximum(maximum_) {}
    std::wstring name;
    short kind;
    bool readOnly;
    std::wstring defaultValue;
    double minimum;
    double maximum;
    double real = 0;
    short integer = 0;
    std::wstring text;
};

void Reset(Variable& v);

std::vector<Variable> WithDefaults(std::vector<Variable> table) {
    for (Variable& v : table)
        Reset(v);
    return table;
}

std::vector<Variable>& Table() {
    // The variables of release 18 that the host keeps. _VERNUM names the
    // build; its first letter is the release letter ("D" for 2010).
    static std::vector<Variable> table = WithDefaults({
        {L"_VERNUM", RTSTR, true, L"D.215.0.0", 0, 0},
        {L"ACADVER", RTSTR, true, L"18.0s (LMS Tech)", 0, 0},
        {L"FACETRES", RTREAL, false, L"0.5", 0.01, 10},
        {L"CMDECHO", RTSHORT, false, L"1", 0, 1},
        {L"FILEDIA", RTSHORT, false, L"1", 0, 1},
        {L"TEMPPREFIX", RTSTR, true, L"", 0, 0},
    });
    return table;
}

Variable* Find(const wchar_t* name) {
    if (!name) return nullptr;
    for (Variable& v : Table())
        if (kvhost::detail::SameName(v.name, name)) return &v;
    return nullptr;
}

bool ParseNumber(const std::wstring& text, double& value) {
    const std::string narrow = kvwin32::ToUtf8(text);
    if (narrow.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(narrow.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// Checks the value against the variable's kind and range; stores it when it fits.
bool Assign(Variable& v, const std::wstring& text, std::wstring& error) {
    if (v.kind == RTSTR) {
        v.text = text;
        return true;
    }
    double value = 0;
    if (!ParseNumber(text, value) || (v.kind == RTSHORT && value != std::floor(value))) {
        error = v.name + (v.kind == RTSHORT ? L" requires an integer value." : L" requires a real value.");
        return false;
    }
    if (value < v.minimum || value > v.maximum || (v.kind == RTSHORT && (value < -32768 || value > 32767))) {
        wchar_t buffer[128];
        std::swprintf(buffer, 128, L"Value must be between %g and %g.", v.minimum, v.maximum);
        error = buffer;
        return false;
    }
    if (v.kind == RTREAL)
        v.real = value;
    else
        v.integer = static_cast<short>(value);
    return true;
}

void Reset(Variable& v) {
    std::wstring ignored;
    Assign(v, v.defaultValue, ignored);
}

} // namespace

int acedGetVar(const ACHAR* name, resbuf* result) {
    Variable* v = Find(name);
    if (!v || !result) return RTREJ;
    result->restype = v->kind;
    if (v->kind == RTREAL) {
        result->resval.rreal = v->real;
    } else if (v->kind == RTSHORT) {
        result->resval.rint = v->integer;
    } else {
        auto* copy = static_cast<ACHAR*>(std::malloc((v->text.size() + 1) * sizeof(ACHAR)));
        if (!copy) return RTERROR;
        std::wmemcpy(copy, v->text.c_str(), v->text.size() + 1);
        result->resval.rstring = copy;
    }
    return RTNORM;
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
    Variable* v = Find(name);
    if (!v || !value || v->readOnly) return RTREJ;
    std::wstring text;
    switch (value->restype) {
    case RTREAL:
        text = std::to_wstring(value->resval.rreal);
        break;
    case RTSHORT:
        text = std::to_wstring(value->resval.rint);
        break;
    case RTLONG:
        text = std::to_wstring(value->resval.rlong);
        break;
    case RTSTR:
        if (v->kind != RTSTR || !value->resval.rstring) return RTREJ;
        text = value->resval.rstring;
        break;
    default:
        return RTREJ;
    }
    if (v->kind == RTSTR && value->restype != RTSTR) return RTREJ;
    if (v->kind == RTREAL && value->restype == RTREAL) {
        // Exact, without a round trip through text.
        const double real = value->resval.rreal;
        if (!std::isfinite(real) || real < v->minimum || real > v->maximum) return RTREJ;
        v->real = real;
        return RTNORM;
    }
    std::wstring error;
    return Assign(*v, text, error) ? RTNORM : RTREJ;
}

namespace kvhost {

bool SetSysVarFromText(const std::wstring& name, const std::wstring& text, std::wstring& error) {
    Variable* v = Find(name.c_str());
    if (!v) {
        error = L"Unknown system variable \"" + name + L"\".";
        return false;
    }
    return Assign(*v, text, error);
}

void RegisterSysVar(const std::wstring& name, short kind, bool readOnly, const std::wstring& defaultValue,
                    double minimum, double maximum) {
    Variable* v = Find(name.c_str());
    if (!v) {
        Table().push_back(Variable{name, kind, readOnly, defaultValue, minimum, maximum});
        v = &Table().back();
    } else {
        *v = Variable{name, kind, readOnly, defaultValue, minimum, maximum};
    }
    Reset(*v);
}

namespace detail {

void ResetSystemVariables() {
    for (Variable& v : Table())
        Reset(v);
}

void SetTempPrefix(const std::wstring& folder) {
    if (Variable* v = Find(L"TEMPPREFIX")) v->text = folder.empty() ? folder : folder + L"/";
}

} // namespace detail

} // namespace kvhost
