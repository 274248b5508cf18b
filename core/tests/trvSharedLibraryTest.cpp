#include "trvSharedLibrary.h"

#include <gtest/gtest.h>

using namespace trv;

TEST(SharedLibrary, BindsAnEntryPointOfALoadedLibrary)
{
    const TSharedLibrary libc(QStringLiteral("C"), "libc.so.6");
    size_t (*length)(const char*) = nullptr;
    libc.Bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("forecast"), 8u);
}

TEST(SharedLibrary, FailuresNameTheLibraryAndTheCause)
{
    struct TCase
    {
        const char* File;
        const char* Symbol; // null: the load itself fails
        const char* Expected;
    };
    const TCase cases[] = {
        {"libtrv-no-such-library.so.7", nullptr,
         "Cannot load the test library libtrv-no-such-library.so.7: libtrv-no-such-library.so.7: cannot open "
         "shared object file: No such file or directory"},
        {"libc.so.6", "trv_no_such_function", "The test library libc.so.6 lacks trv_no_such_function"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        try {
            const TSharedLibrary library(QStringLiteral("test"), c.File);
            void (*function)() = nullptr;
            library.Bind(function, c.Symbol);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.Expected));
        }
    }
}
