/*
 * Checks both ends of a screenshot upload: the form built for sending, and the reply text split
 * into a code and a message.
 */
#include "app/online/screenshot_upload.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineUploadForm, TheFileByItsPathThenCommentAndSecret)
{
    for (bool spoiler : {true, false}) {
        const http_form form = ScreenshotForm("C:\\shots\\a.bmp", "hello", spoiler);
        // Stops the test here on a wrong count, since the lines below index the first file.
        ASSERT_EQ(form.files.size(), 1u);
        EXPECT_STREQ(form.files[0].name, "ss");
        // With size 0 the untyped pointer holds the path's text, not picture bytes.
        EXPECT_STREQ(static_cast<const char*>(form.files[0].data), "C:\\shots\\a.bmp");
        EXPECT_EQ(form.files[0].size, 0u) << "sent by its path";
        ASSERT_EQ(form.fields.size(), 2u);
        EXPECT_STREQ(form.fields[0].name, "comment");
        EXPECT_STREQ(form.fields[0].value, "hello");
        EXPECT_STREQ(form.fields[1].name, "secret");
        EXPECT_STREQ(form.fields[1].value, spoiler ? "1" : "0");
    }
}

TEST(OnlineUploadForm, Answers)
{
    struct Case {
        const char* text;
        int code;
        const char* message;
    };
    // The message ends at the line break, so "rest" is dropped; text without a leading number
    // gives -1, a bare "100" an empty message.
    const Case cases[] = {{"100 Thanks\r\nrest", 100, "Thanks"}, {"200 No", 200, "No"}, {"", -1, ""},
                          {"abc def", -1, ""},                   {"100", 100, ""}};
    for (const Case& c : cases) {
        const UploadAnswer a = ParseUploadAnswer(c.text);
        EXPECT_EQ(a.code, c.code) << c.text;
        EXPECT_EQ(a.message, c.message) << c.text;
    }
}

} // namespace
