#pragma once

// The ".prj" texts kept in testsupport/data/prj, written by the projection
// library's own tool (projinfo) for one system in each form it writes:
// <system>.<form>.prj.

#include <QString>
#include <QStringList>

namespace trvtest {

// The forms, as the files name them: WKT1 as GDAL and as ESRI write it,
// WKT2 of 2015 and 2019, and PROJJSON (on one line).
QStringList PrjFixtureForms();
// The text of System in Form; raises std::runtime_error when there is none.
QString PrjFixture(const QString& System, const QString& Form);

// PROJJSON of a system bound to WGS84, whose own system is bound again,
// Levels times over (Levels 1: one plain bound system). The library's cost
// for it grows with the square of its length.
QString NestedBoundCrsJson(int Levels);

} // namespace trvtest
