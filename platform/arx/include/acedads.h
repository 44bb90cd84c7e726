#pragma once
// Editor services of the host: command line, system variables, host commands,
// menus, selection sets and picking. Each returns an RT code (RTNORM success).
#include "adsdef.h"
#include "windows.h"

#define ACAD_API __attribute__((visibility("default")))

// Command-line output, by the platform's wide printf rules (%s takes a wide text).
ACAD_API int acutPrintf(const ACHAR* format, ...);

ACAD_API resbuf* acutNewRb(int type);
ACAD_API int acutRelRb(resbuf* list);

// System variables: the buffer is filled with the variable's own kind.
ACAD_API int acedGetVar(const ACHAR* name, resbuf* result);
ACAD_API int acedSetVar(const ACHAR* name, const resbuf* value);

// Runs a host command: pairs of a kind code and a value, ended by RTNONE.
ACAD_API int acedCommand(int rtype, ...);
ACAD_API int acedMenuCmd(const ACHAR* command);

// Selection sets and picking.
ACAD_API int acedSSGet(const ACHAR* mode, const void* point1, const void* point2, const resbuf* filter,
                       ads_name selectionSet);
ACAD_API int acedSSLength(const ads_name selectionSet, int32_t* length);
ACAD_API int acedSSName(const ads_name selectionSet, int32_t index, ads_name entity);
ACAD_API int acedSSFree(const ads_name selectionSet);
ACAD_API int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point);
ACAD_API int acdbEntDel(const ads_name entity);

// Keyword input.
ACAD_API int acedInitGet(int flags, const ACHAR* keywords);
ACAD_API int acedGetKword(const ACHAR* prompt, ACHAR* result);
ACAD_API int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufferLength);

// The host's main window: the owner of message boxes and dialogs.
ACAD_API HWND adsw_acadMainWnd();
