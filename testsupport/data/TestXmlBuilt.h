#pragma once

// What a DOM holds, measured: the reading step promises that a document it
// lets through builds at most ten times its own characters plus 4 KiB and
// nests at most XmlMaxDepth levels. Tests, fuzz targets and benchmarks hold
// it to that.

#include <QDomDocument>
#include <QString>

#include <cstdint>

namespace trvtest {

struct TXmlBuilt
{
    int64_t Chars = 0; // names, values and text of every node and attribute
    int32_t Depth = 0; // elements, the root being level 1
};

// Walks Doc without recursion.
TXmlBuilt XmlBuilt(const QDomDocument& Doc);

// The most a document of TextChars characters may build.
constexpr int64_t XmlBuiltLimit(int64_t TextChars)
{
    return 10 * TextChars + 4096;
}

// Empty when Built keeps the promise for a text of TextChars characters,
// else what it broke.
QString XmlBrokenPromise(const TXmlBuilt& Built, int64_t TextChars);

} // namespace trvtest
