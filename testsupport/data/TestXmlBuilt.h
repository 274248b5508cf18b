#pragma once

// What a DOM holds, measured: the reading step promises that a document it
// lets through builds at most ten times its own characters plus 4 KiB, nests
// at most XmlMaxDepth levels and has at most XmlMaxNodes nodes, of every
// kind the DOM holds. Tests, fuzz targets and benchmarks hold it to that.

#include "trvXml.h"

#include <QDomDocument>
#include <QString>

#include <cstdint>

namespace trvtest {

struct TXmlBuilt
{
    int64_t Chars = 0; // names, values and text of every node and attribute
    int32_t Depth = 0; // elements, the root being level 1
    int64_t Nodes = 0; // elements, attributes, text, CDATA, comments, instructions, entity references
};

// Walks Doc without recursion.
TXmlBuilt XmlBuilt(const QDomDocument& Doc);

// The most a document of TextChars characters may build.
constexpr int64_t XmlBuiltLimit(int64_t TextChars)
{
    return 10 * TextChars + 4096;
}

// Empty when Built keeps the promise for a text of TextChars characters read
// with Limits, else what it broke.
QString XmlBrokenPromise(const TXmlBuilt& Built, int64_t TextChars, const trv::TXmlLimits& Limits = {});

} // namespace trvtest
