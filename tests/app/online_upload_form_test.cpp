#include "app/online/screenshot_upload.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineUploadForm, FilePartFirstThenCommentAndSecret)
{
    const std::string body = BuildScreenshotForm("B", "a\"b.bmp", "DATA", "hello", true);
    EXPECT_EQ(body,
              "--B\r\nContent-Disposition: form-data; name=\"ss\"; filename=\"ab.bmp\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\nDATA\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"comment\"\r\n\r\nhello\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"secret\"\r\n\r\n1\r\n--B--\r\n");
}

TEST(OnlineUploadForm, Answers)
{
    struct Case {
        const char* text;
        int code;
        const char* message;
    };
    const Case cases[] = {{"100 Thanks\r\nrest", 100, "Thanks"}, {"200 No", 200, "No"}, {"", -1, ""},
                          {"abc def", -1, ""},                   {"100", 100, ""}};
    for (const Case& c : cases) {
        const UploadAnswer a = ParseUploadAnswer(c.text);
        EXPECT_EQ(a.code, c.code) << c.text;
        EXPECT_EQ(a.message, c.message) << c.text;
    }
}

} // namespace
