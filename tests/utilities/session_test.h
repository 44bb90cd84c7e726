#pragma once
// A fresh host session around each test's fresh drawing.
#include "kvhost.h"
#include "testhost.h"

class SessionDrawingTest : public DrawingTest {
  protected:
    void SetUp() override {
        kvhost::StartSession();
        DrawingTest::SetUp();
    }
    void TearDown() override {
        DrawingTest::TearDown();
        kvhost::EndSession();
    }
};
