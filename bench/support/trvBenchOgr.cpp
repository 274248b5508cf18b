#include "trvBenchOgr.h"

#include <QFile>

#include <cpl_error.h>
#include <cstdio>
#include <cstdlib>

namespace trvbench {

GDALDatasetH OpenOgrOrExit(const QString& FileName)
{
    const QByteArray name = QFile::encodeName(FileName);
    GDALDatasetH source =
        GDALOpenEx(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!source) {
        std::fprintf(stderr, "GDAL cannot open %s: %s\n", name.constData(), CPLGetLastErrorMsg());
        std::exit(1);
    }
    return source;
}

} // namespace trvbench
