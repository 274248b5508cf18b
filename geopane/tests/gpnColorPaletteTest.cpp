/*
 * Checks loading and saving of palette files against real files in a temporary directory. The
 * first line decides how a file is read: the exact identifier NORVAKI45PAL leads to lines of four
 * numbers, and another first line means an Idrisi palette. Loading replaces what the palette held,
 * and an empty or missing file raises.
 */
#include "gpnColorPalette.h"

#include "TestSupport.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gpn;
using trv::Color32;

namespace {

class ColorPaletteTest : public testing::Test
{
protected:
    QString Write(const QByteArray& Bytes)
    {
        const QString name = FDir.filePath(QStringLiteral("p%1.pal").arg(++FCount));
        QFile file(name);
        // EXPECT_TRUE and not ASSERT_TRUE, because an ASSERT returns without a value and this
        // method returns the name. The file is closed when it goes out of scope, so the bytes are
        // on disk before a caller loads them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return name;
    }

    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_F(ColorPaletteTest, ColourLinesReadWithEitherLineEnd)
{
    const QByteArray lines[] = {"NORVAKI45PAL", "255 0 0 255", "255 0 0",
                                "255  0 0 255", "300 0 0 255", "1 2 3 4 5",
                                "a b c d",      "0 128 255 0", ""};
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + eol;
        TColorPalette palette;
        palette.Load(Write(bytes));
        // Three of the seven colour lines count. Lines with three or five numbers, a doubled space
        // or letters are skipped without an error, and 300 is kept modulo 256, as 44.
        const std::vector<TColor32> expected{Color32(255, 0, 0, 255), Color32(44, 0, 0, 255),
                                             Color32(0, 128, 255, 0)};
        EXPECT_EQ(static_cast<const std::vector<TColor32>&>(palette), expected);
    }
}

TEST_F(ColorPaletteTest, SavedPaletteLoadsBack)
{
    TColorPalette palette;
    palette.push_back(Color32(1, 2, 3, 4));
    palette.push_back(Color32(255, 255, 255, 0));
    const QString name = FDir.filePath(QStringLiteral("saved.pal"));
    palette.Save(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("NORVAKI45PAL\n1 2 3 4\n255 255 255 0\n"));
    TColorPalette back;
    // This colour must be gone after loading, which shows that Load does not append.
    back.push_back(Color32(9, 9, 9));
    back.Load(name);
    EXPECT_EQ(back, palette);
}

TEST_F(ColorPaletteTest, OtherFirstLinesReadAsIdrisiPalette)
{
    // The identifier in lower case is no identifier: every line is an
    // Idrisi palette line (that one reads as black).
    TColorPalette palette;
    palette.Load(Write("norvaki45pal\r\n  1 63  0  0\r\n"));
    // Idrisi components run to 63, so 63 becomes 255; the leading 1 is no part of the colour.
    const std::vector<TColor32> expected{Color32(0, 0, 0), Color32(255, 0, 0)};
    EXPECT_EQ(static_cast<const std::vector<TColor32>&>(palette), expected);
}

TEST_F(ColorPaletteTest, EmptyOrMissingFilesFail)
{
    TColorPalette palette;
    try {
        palette.Load(Write(QByteArray()));
        ADD_FAILURE() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid palette file"));
    }
    EXPECT_THROW(palette.Load(FDir.filePath(QStringLiteral("none.pal"))), trv::EStreamError);
    // The identifier alone: no colours.
    palette.push_back(1);
    // The colour pushed before must not survive a file that holds none.
    palette.Load(Write("NORVAKI45PAL\n"));
    EXPECT_TRUE(palette.empty());
}

} // namespace
