// The settings file: loading it and reading values of every type.
#include "FuzzSupport.h"
#include "trvConfig.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The first line names the paths to read, the rest is the file.
    const QByteArray All = trvfuzz::Bytes(Data, Size);
    const qsizetype End = All.indexOf('\n');
    const QStringList Paths = QString::fromUtf8(End < 0 ? QByteArray() : All.left(End)).split(' ');
    const QByteArray Settings = End < 0 ? All : All.mid(End + 1);
    trvfuzz::CheckXmlPromise(Settings, QStringLiteral("a.TrvConfig"));
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.TrvConfig", Settings);
    try {
        trv::TTrevConfig Config(File);
        Config.SetErrorAction(trv::eaDefault);
        for (const QString& Path : Paths) {
            Config.ReadString(Path, QString());
            Config.ReadInteger(Path, 0);
            Config.ReadBoolean(Path, false);
            Config.ReadFloat(Path, 0.0);
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
