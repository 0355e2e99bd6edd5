#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

// The trace file's cut-back through the platform's own calls, on real files, on each platform the program is
// built for (under Wine for Windows, where the C library's stat has no file identity to compare).

namespace {

class TraceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::filesystem::temp_directory_path() / ("mazewalk-trace-file-" + test);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

// Two streams of one file are told from streams of two files, however alike the two files are.
TEST_F(TraceFileTest, TheReportsOwnFileIsNeverCut) {
    std::FILE* out = std::fopen(path("trace").c_str(), "wb");
    std::FILE* sameFile = std::fopen(path("trace").c_str(), "ab");
    std::FILE* otherFile = std::fopen(path("report").c_str(), "wb");
    ASSERT_TRUE(out && sameFile && otherFile);
    EXPECT_EQ(traceFileStart(out, sameFile), -1);
    EXPECT_EQ(traceFileStart(out, otherFile), 0);
    std::fclose(out);
    std::fclose(sameFile);
    std::fclose(otherFile);
}

// What stood in the file before the trace is kept; of the record that failed, what reached the file is cut.
TEST_F(TraceFileTest, CutBackToTheLastWholeRecord) {
    std::FILE* report = std::fopen(path("report").c_str(), "wb");
    std::FILE* out = std::fopen(path("trace").c_str(), "wb");
    ASSERT_TRUE(out && report);
    std::fputs("older\n", out);
    std::fflush(out);
    const long long start = traceFileStart(out, report);
    EXPECT_EQ(start, 6);
    std::fputs("whole record\n", out);  // 13 bytes
    std::fputs("part of", out);         // 7 of a record of 20
    std::fflush(out);
    cutTraceFile(out, start + 13, 20);
    std::fputs("after the cut\n", out);  // a writer sharing the stream goes on from the cut
    std::fclose(out);
    std::fclose(report);
    std::FILE* in = std::fopen(path("trace").c_str(), "rb");
    ASSERT_TRUE(in);
    char text[64] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    EXPECT_EQ(std::string(text, n), "older\nwhole record\nafter the cut\n");
}

}  // namespace
