// The colouring's texts: colour class lists, colour keys, gradient files and
// palette files (the first byte picks one). What a reader accepts is written
// again, and the written text must read back to the same text.
#include "FuzzSupport.h"
#include "gpnColorClassList.h"
#include "gpnColorKey.h"
#include "gpnColorPalette.h"
#include "gpnGradientData.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

namespace {

// Serialises what Read made of Text, reads that and serialises again: the
// two texts must agree, and the second reading must not fail.
template <typename TRead, typename TWrite> void RoundTrip(const QString& Text, TRead Read, TWrite Write)
{
    QString First;
    try {
        First = Write(Read(Text));
    } catch (const trv::Exception&) {
        return;
    }
    QString Second;
    try {
        Second = Write(Read(First));
    } catch (const trv::Exception&) {
        __builtin_trap(); // a written text that does not read back
    }
    if (Second != First)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const QByteArray Bytes = trvfuzz::Bytes(Data + 1, Size - 1);
    const QString Text = QString::fromUtf8(Bytes);
    switch (Data[0] % 4) {
    case 0:
        RoundTrip(
            Text, [](const QString& T) { return gpn::TColorClassesFactory::GetObject(T); },
            [](const gpn::IColorClassesPtr& C) { return C->Serialize(); });
        break;
    case 1:
        RoundTrip(
            Text, [](const QString& T) { return gpn::TColorKeyFactory::GetObject(T); },
            [](const gpn::IColorKeyPtr& K) { return K->Serialize(); });
        break;
    case 2:
        RoundTrip(
            Text,
            [](const QString& T) {
                auto Gradient = gpn::TGradientDataFactory::GetObject();
                Gradient->LoadFromText(T);
                Gradient->CreateGradient(-1, 1);
                return Gradient;
            },
            [](const gpn::IGradientDataPtr& G) {
                QString Saved;
                G->SaveToText(Saved);
                return Saved;
            });
        break;
    default: {
        trvfuzz::ClearFolder();
        const QString File = trvfuzz::WriteFile("a.pal", Bytes);
        try {
            gpn::TColorPalette Palette;
            Palette.Load(File);
            Palette.Save(File);
            gpn::TColorPalette Again;
            Again.Load(File);
            if (Again != Palette)
                __builtin_trap();
        } catch (const trv::Exception&) {
        }
        break;
    }
    }
    return 0;
}
