// Every reply of the forecast web service, as its text reaches the parsers;
// the first byte picks the reply: sign-in, listing, download address or
// base-data description.
#include "FuzzSupport.h"
#include "skBaseDataInfo.h"
#include "skvDownloadUrl.h"
#include "skvListing.h"
#include "skvUserInfo.h"
#include "trvSysUtils.h"

// Turns the bytes after the first into text, checks that text as XML, then hands it to the one
// parser the first byte selects; a trv::Exception counts as a normal refusal.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // An empty input has no selecting byte, and Size - 1 below would wrap round.
    if (Size < 1)
        return 0;
    const QString Xml = QString::fromUtf8(trvfuzz::Bytes(Data + 1, Size - 1));
    trvfuzz::CheckXmlPromise(Xml, QStringLiteral("reply"));
    try {
        // The remainder gives every byte value a reply: 5 is read as a listing, 255 as a base-data
        // description.
        switch (Data[0] % 4) {
        case 0: {
            QString Name, Email, Token, Level;
            sk::TLoginStatus Status;
            sk::TUserInfoXml::Parse(Xml, Name, Email, Token, Level, Status);
            break;
        }
        case 1: {
            sk::TListing Listing;
            Listing.Parse(Xml);
            break;
        }
        case 2: {
            QString Url;
            sk::TDownloadUrlStatus Status;
            sk::TDownloadUrlXml::Parse(Xml, Url, Status);
            break;
        }
        default: {
            std::unique_ptr<sk::TBaseDataInfo> Info;
            sk::TBaseDataInfoStatus Status;
            sk::TBaseDataInfoXml::Parse(Xml, Info, Status);
            break;
        }
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
