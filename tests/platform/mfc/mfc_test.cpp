// The MFC stand-in's strings, arrays and extension modules.
#include <cstring>

#include "afxwin.h"
#include <gtest/gtest.h>

TEST(CStringBasics, EditsAndSearches) {
    CString s(L"  Kelvane.arx  ");
    s.Trim();
    EXPECT_EQ(CString(L"Kelvane.arx"), s);
    EXPECT_EQ(7, s.ReverseFind(L'.'));
    EXPECT_EQ(CString(L"arx"), s.Mid(8));
    EXPECT_EQ(CString(L"Kel"), s.Left(3));
    EXPECT_EQ(CString(L"arx"), s.Right(3));
    EXPECT_EQ(0, s.CompareNoCase(L"KELVANE.ARX"));
    CString spaced(L"a b c");
    EXPECT_EQ(2, spaced.Replace(L" ", L"//"));
    EXPECT_EQ(CString(L"a//b//c"), spaced);
    CString list(L"Yes  No");
    list.Replace(L" ", L"/");
    EXPECT_EQ(CString(L"Yes//No"), list);
    wchar_t* buffer = s.GetBuffer(32);
    std::wcscpy(buffer, L"abc");
    s.ReleaseBuffer();
    EXPECT_EQ(3, s.GetLength());
    EXPECT_EQ(CString(L"é"), CString("\xC3\xA9"));
}

TEST(CStringArrayBasics, KeepsOrderAndIgnoresBadIndexes) {
    CStringArray names;
    names.Add(L"AcDbPolyFaceMesh");
    names.Add(CString(L"AcDb3dSolid"));
    names.InsertAt(1, L"AcDbPolygonMesh");
    ASSERT_EQ(3, names.GetSize());
    EXPECT_EQ(CString(L"AcDbPolygonMesh"), names[1]);
    EXPECT_TRUE(names.GetAt(7).IsEmpty());
    names.SetAt(9, L"ignored");
    names.RemoveAt(0);
    EXPECT_EQ(CString(L"AcDbPolygonMesh"), names.GetAt(0));
    EXPECT_EQ(1, names.GetUpperBound());
}

TEST(ExtensionModule, DynLinkLibrariesLeaveWithTheirModule) {
    AFX_EXTENSION_MODULE first = {};
    AFX_EXTENSION_MODULE second = {};
    EXPECT_FALSE(AfxInitExtensionModule(first, nullptr));
    auto* a = reinterpret_cast<HMODULE>(0x1000);
    auto* b = reinterpret_cast<HMODULE>(0x2000);
    ASSERT_TRUE(AfxInitExtensionModule(first, a));
    ASSERT_TRUE(AfxInitExtensionModule(second, b));
    new CDynLinkLibrary(first);
    new CDynLinkLibrary(second);
    EXPECT_EQ(2u, AfxDynLinkLibraries().size());
    AfxTermExtensionModule(first);
    ASSERT_EQ(1u, AfxDynLinkLibraries().size());
    EXPECT_EQ(b, AfxDynLinkLibraries()[0]->m_hModule);
    AfxTermExtensionModule(second);
    EXPECT_TRUE(AfxDynLinkLibraries().empty());
}
