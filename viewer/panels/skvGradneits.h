#pragma once

// Gradient files of the resource folder's "gradients", by variable.

#include "gpnGradientData.h"

#include <QHash>
#include <QString>

namespace skv {

class TGradientsDb
{
public:
    explicit TGradientsDb(QString WorkingPath);
    static TGradientsDb& Instance();
    // The first "<reference name>.xml" of the variable's type that exists,
    // read afresh; none without a type or a file.
    gpn::IGradientDataPtr GetGradient(const QString& VarName);

private:
    QString FWorkingPath;
    QHash<QString, gpn::IGradientDataPtr> FCache;
};

} // namespace skv
