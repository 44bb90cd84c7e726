#pragma once
// The maker's interface library: settings under a registry key and the About box.
#include "afxwin.h"

#define TVKGUI_API __attribute__((visibility("default")))

// Integer and real values under one registry key. Integers are DWORD values;
// reals are text values in the C locale ("0.5"). A missing value, a value
// of another kind or text that is not a whole number gives the default.
// A write that fails is reported on the command line with the registry
// file's name and the reason, and the value holds in memory until the
// process ends: the reads return it.
class TVKGUI_API TVKRegistry {
  public:
    TVKRegistry() = default;
    ~TVKRegistry() = default;
    TVKRegistry(const TVKRegistry&) = delete;
    TVKRegistry& operator=(const TVKRegistry&) = delete;

    // root 1 is HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE; returns 0 for
    // another root or an empty key, and the reads then give their defaults.
    int SetKey(CString keyPath, int root);
    int ReadInt(CString name, int defaultValue);
    double ReadFloat(CString name, double defaultValue);
    // Return 1 when the value was stored, else 0.
    int WriteInt(CString name, int value);
    int WriteFloat(CString name, double value);

  private:
    // Keeps or forgets the value in memory by the write's outcome; 1 when stored.
    int Stored(const CString& name, bool stored, bool isInt, int number, double real);

    HKEY m_root = nullptr;
    CString m_keyPath;
    bool m_reported = false;
};

class TVKGUI_API TVKGUIUtils {
  public:
    // Shows the text in an About box on the host's command line.
    static void About(const CString& text, HWND* owner);
};
