#pragma once

// Test files made by the netCDF tools themselves: ncgen writes a file from
// CDL text, ncdump gives the values a reader must find in it.

#include "TestSupport.h"
#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nctest {

using trvtest::RunTool;

// Writes CDL text into Folder and turns it into a netCDF file of the given
// ncgen kind ("classic", "64-bit offset", "nc4"); returns the file's path.
inline QString MakeNetCDF(const QString& Folder, const QString& Name, const QByteArray& Cdl,
                          const QString& Kind = QStringLiteral("classic"))
{
    const QString cdl = QDir(Folder).filePath(Name + ".cdl");
    const QString nc = QDir(Folder).filePath(Name + ".nc");
    QFile f(cdl);
    if (!f.open(QIODevice::WriteOnly) || f.write(Cdl) != Cdl.size()) {
        ADD_FAILURE() << "cannot write " << cdl.toStdString();
        return nc;
    }
    f.close();
    RunTool(QStringLiteral("ncgen"), {QStringLiteral("-k"), Kind, QStringLiteral("-o"), nc, cdl});
    return nc;
}

// The values ncdump prints for one variable, fill values ("_") as NaN.
inline std::vector<double> DumpValues(const QString& File, const QString& Var)
{
    const QString text =
        QString::fromUtf8(RunTool(QStringLiteral("ncdump"), {QStringLiteral("-p"), QStringLiteral("9,17"),
                                                             QStringLiteral("-v"), Var, File}));
    const qsizetype data = text.indexOf(QStringLiteral("\ndata:"));
    const QRegularExpression head(QStringLiteral("\\n\\s*") + QRegularExpression::escape(Var) +
                                  QStringLiteral(" ="));
    const QRegularExpressionMatch m = head.match(text, data);
    if (data < 0 || !m.hasMatch()) {
        ADD_FAILURE() << "ncdump shows no data of " << Var.toStdString();
        return {};
    }
    const qsizetype end = text.indexOf(QLatin1Char(';'), m.capturedEnd());
    std::vector<double> values;
    const QStringList tokens = text.mid(m.capturedEnd(), end - m.capturedEnd())
                                   .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& t : tokens) {
        if (t == QLatin1String("_")) {
            values.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        QString number = t;
        number.remove(QRegularExpression(QStringLiteral("[bsfdBSFD]$")));
        bool ok = false;
        values.push_back(number.toDouble(&ok));
        if (!ok)
            ADD_FAILURE() << "ncdump printed " << t.toStdString();
    }
    return values;
}

using trvtest::MessageOf;

} // namespace nctest
