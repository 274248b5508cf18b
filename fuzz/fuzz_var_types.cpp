// "sktypes.xml": the forecast variable types and the look-ups over them.
#include "FuzzSupport.h"
#include "skVarTypes.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDomDocument>

// Reads the input as XML, loads the variable types from its root element and looks up each type's
// own reference names, both as current and as historical types.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QDomDocument Document;
    try {
        Document = trvfuzz::ReadXml(trvfuzz::Bytes(Data, Size), QStringLiteral("sktypes.xml"));
    } catch (const trv::Exception&) {
        return 0;
    }
    sk::TSkVarTypes Types;
    // A load that throws does not end the run: the look-ups go over whatever Types holds by then.
    try {
        Types.Load(Document.documentElement());
    } catch (const trv::Exception&) {
    }
    for (int i = 0; i < Types.Count(); ++i) {
        for (const QString& Name : Types.Item(i).RefNames()) {
            Types.GetVarType(Name);
            Types.GetHistoricalVarType(Name);
        }
    }
    // A null name must be answered as well, even with no types loaded.
    Types.GetVarType(QString());
    Types.GetHistoricalVarType(QString());
    return 0;
}
