// Texts read from a drawing made by ezdxf, saved as read and written anew.
#include "dxf_tools.h"
#include "kvhost.h"
#include "testhost.h"

namespace {

using kvtest::TempDir;
using kvtest::W;

int RunPeer(const std::string& args, std::string& output) {
    return kvtest::RunPython(std::string(KV_DRAWING_SCRIPTS) + "/text_peer.py", args, output);
}

class TextTest : public HostTest {};

TEST_F(TextTest, ReadAndSavedWithEverythingItHolds) {
    TempDir temp;
    const std::string source = temp.file("texts.dxf");
    std::string output;
    ASSERT_EQ(RunPeer("make " + source, output), 0) << output;
    std::wstring error;
    ASSERT_TRUE(kvdrawing::OpenDrawing(W(source), error)) << kvwin32::ToUtf8(error);
    int texts = 0;
    kvtest::ForEachEntity(db(), [&](const AcDbObjectId&, AcDbEntity* entity) {
        const auto* text = AcDbText::cast(entity);
        ASSERT_NE(text, nullptr) << kvwin32::ToUtf8(entity->isA()->name());
        if (texts++ != 0) return;
        ACHAR* string = text->textString();
        EXPECT_EQ(std::wstring(string), L"Plan 1");
        acutDelString(string);
        EXPECT_EQ(text->height(), 0.5);
        EXPECT_TRUE(text->position().isEqualTo(AcGePoint3d(1, 2, 0)));
    });
    EXPECT_EQ(texts, 6);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("as_read.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPeer("check " + source + " " + temp.file("as_read.dxf"), output), 0) << output;
    EXPECT_EQ(kvtest::TouchAll(db()), 6);
    ASSERT_TRUE(kvdrawing::SaveDrawing(W(temp.file("anew.dxf")), error)) << kvwin32::ToUtf8(error);
    EXPECT_EQ(RunPeer("check " + source + " " + temp.file("anew.dxf"), output), 0) << output;
}

} // namespace
