#pragma once

#include <QString>
#include <QStringList>

namespace trv {

// A string list with a forward cursor, -1 before the first line.
class TIteratedStringList : public QStringList
{
public:
    TIteratedStringList() = default;

    // Advances the cursor; false once it has passed the last line.
    bool Next();
    void Prev() { --FIndex; }
    bool NextLine(QString& Line);
    // The next line without moving the cursor.
    bool Peek(QString& Line);

    int Index() const { return FIndex; }
    void SetIndex(int Value) { FIndex = Value; }
    bool EndOfList() const { return FIndex >= size(); }

private:
    int FIndex = -1;
};

} // namespace trv
