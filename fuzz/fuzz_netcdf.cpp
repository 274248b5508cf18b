// NetCDF files: the header check, the netCDF library's own header reading,
// then the attributes and every variable read whole as the reader's callers
// do. The run's malloc limit is the memory cap: a read may ask for no more
// than the file's bytes allow, and one that asks for more is a finding.
#include "FuzzSupport.h"
#include "trvNetCDFReader.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.nc", trvfuzz::Bytes(Data, Size));
    try {
        trvnc::TNetCDFReader Reader(File);
        for (const auto& Attrib : Reader.GlobalAttribs()) {
            try {
                if (Attrib->AttribType == trvnc::NCChar)
                    Reader.ReadAttribString(trvnc::NCGlobal, Attrib.get());
                else if (Attrib->AttribType == trvnc::NCFloat)
                    Reader.ReadAttribFloat(trvnc::NCGlobal, Attrib.get());
            } catch (const trv::Exception&) {
            }
        }
        for (const auto& Var : Reader.VarItems()) {
            try {
                const trvnc::TNCHyperSlab Slab = Reader.GetDefaultHyperSlab(Var.get());
                Reader.ReadAsDouble(Var.get(), Slab);
                if (Var->DimmIDs.size() == 3 && !Slab.Count.empty() && Slab.Count[0] > 0)
                    Reader.ReadAsDoubleIndexed2D(Var.get(), Slab.Count[0] - 1);
            } catch (const trv::Exception&) {
            }
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
