#include "trvShapePrjUtils.h"

#include "trvSysUtils.h"

#include <QDir>
#include <QFile>

namespace trv {

namespace {

// The first index at or after From where Text holds C, or -1. Searches move
// forward only, so a remembered answer is reused while it still lies ahead:
// the whole scan stays linear however hostile the text.
class TForwardFinder
{
public:
    TForwardFinder(const QString& Text, QChar C) : FText(Text), FChar(C) {}

    qsizetype From(qsizetype From)
    {
        if (FSearched && From >= FFrom && (FFound < 0 || FFound >= From))
            return FFound;
        FFrom = From;
        FFound = FText.indexOf(FChar, From);
        FSearched = true;
        return FFound;
    }

private:
    const QString& FText;
    QChar FChar;
    bool FSearched = false;
    qsizetype FFrom = 0;
    qsizetype FFound = -1;
};

} // namespace

QString FindDatum(const QString& Text)
{
    static const QString kOpening = QStringLiteral("DATUM[\"");
    TForwardFinder quotes(Text, QLatin1Char('"'));
    TForwardFinder newlines(Text, QLatin1Char('\n'));
    for (qsizetype i = Text.indexOf(kOpening); i >= 0; i = Text.indexOf(kOpening, i + 1)) {
        // One or more characters of a line, then the closing quotation mark;
        // the first of them may itself be a quotation mark.
        const qsizetype first = i + kOpening.size();
        if (first >= Text.size())
            break;
        const qsizetype close = quotes.From(first + 1);
        if (close < 0)
            break; // no later opening can be closed either
        const qsizetype newline = newlines.From(first);
        if (newline >= 0 && newline < close)
            continue;
        return Text.mid(first, close - first);
    }
    throw Exception(QStringLiteral("Datum not found"));
}

QString GetDatum(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    return FindDatum(QString::fromUtf8(file.readAll()));
}

} // namespace trv
