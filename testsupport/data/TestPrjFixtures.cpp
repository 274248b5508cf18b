/*
 * Makes the coordinate system texts that tests hand to a reader of .prj files. PrjFixture reads a
 * stored text from the source tree, Fixture puts it on one line, and the functions that return
 * TNamedPrjText lists splice pieces into such texts, nest them or repeat their parts. PrjTextNamed
 * picks one text out of such a list by its name. The splices find their place by exact marks such
 * as ",CS[", so the stored fixtures must keep that spelling once their line breaks and indents are
 * gone.
 */
#include "TestPrjFixtures.h"

#include "TestSourceTree.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

#include <stdexcept>
#include <string>

namespace trvtest {

// The forms are the middle part of a fixture's file name: PrjFixture with nztm and wkt2_2019 opens
// nztm.wkt2_2019.prj.
QStringList PrjFixtureForms()
{
    return {QStringLiteral("wkt1_gdal"), QStringLiteral("wkt1_esri"), QStringLiteral("wkt2_2015"),
            QStringLiteral("wkt2_2019"), QStringLiteral("projjson")};
}

QString PrjFixture(const QString& System, const QString& Form)
{
    QFile file(SourceDir() + QStringLiteral("/testsupport/data/prj/%1.%2.prj").arg(System, Form));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " +
                                 file.errorString().toStdString());
    return QString::fromUtf8(file.readAll());
}

// Wraps a geographic system from the inside out: Levels of 0 or less gives the bare system, 2
// gives a BoundCRS whose source is a BoundCRS whose source is that system. The text grows by a
// fixed length per level.
QString NestedBoundCrsJson(int Levels)
{
    QString crs = QString::fromLatin1(
        R"j({"type":"GeographicCRS","name":"unknown","datum":{"type":"GeodeticReferenceFrame","name":"x",)j"
        R"j("ellipsoid":{"name":"WGS 84","semi_major_axis":6378137,"inverse_flattening":298.257223563}},)j"
        R"j("coordinate_system":{"subtype":"ellipsoidal","axis":[{"name":"Longitude","abbreviation":"lon",)j"
        R"j("direction":"east","unit":"degree"},{"name":"Latitude","abbreviation":"lat","direction":"north",)j"
        R"j("unit":"degree"}]}})j");
    const QString target = QString::fromLatin1(
        R"j("target_crs":{"type":"GeographicCRS","name":"WGS 84","datum":{"type":"GeodeticReferenceFrame",)j"
        R"j("name":"World Geodetic System 1984","ellipsoid":{"name":"WGS 84","semi_major_axis":6378137,)j"
        R"j("inverse_flattening":298.257223563}},"coordinate_system":{"subtype":"ellipsoidal","axis":[)j"
        R"j({"name":"Latitude","abbreviation":"lat","direction":"north","unit":"degree"},{"name":)j"
        R"j("Longitude","abbreviation":"lon","direction":"east","unit":"degree"}]}})j");
    // The delimiter j is needed because the method's name ends in a bracket followed by a quote,
    // which would end a raw string without one.
    const QString transformation = QString::fromLatin1(
        R"j("transformation":{"name":"t","method":{"name":"Geocentric translations (geog2D domain)","id":)j"
        R"j({"authority":"EPSG","code":9603}},"parameters":[{"name":"X-axis translation","value":1,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8605}},{"name":"Y-axis translation","value":2,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8606}},{"name":"Z-axis translation","value":3,"unit":)j"
        R"j("metre","id":{"authority":"EPSG","code":8607}}]})j");
    for (int i = 0; i < Levels; ++i)
        crs =
            QStringLiteral(R"j({"type":"BoundCRS","source_crs":%1,%2,%3})j").arg(crs, target, transformation);
    return crs;
}

namespace {

// A fixture on one line: the projection library's tool indents its WKT.
QString OneLine(const QString& Text)
{
    // Nothing takes the place of a break and its indent: a comma, a break and an indented CS[
    // become ",CS[", the mark that NztmWithConversion and CostlyPrjTexts search for.
    static const QRegularExpression indent(QStringLiteral("\\n\\s*"));
    return QString(Text).replace(indent, QString()).trimmed();
}

QString Repeated(const QString& Part, int Times)
{
    QStringList parts;
    for (int i = 0; i < Times; ++i)
        parts << Part;
    return parts.join(QLatin1Char(','));
}

QString Fixture(const char* System, const char* Form)
{
    return OneLine(PrjFixture(QLatin1String(System), QLatin1String(Form)));
}

// NZTM in WKT2 with its conversion replaced by Conversion.
QString NztmWithConversion(const QString& Conversion)
{
    const QString nztm = Fixture("nztm", "wkt2_2019");
    // Cuts from the keyword up to the comma before the coordinate system. mid(to) keeps that
    // comma, so Conversion must bring its own closing bracket and no comma after it.
    const qsizetype from = nztm.indexOf(QStringLiteral("CONVERSION["));
    const qsizetype to = nztm.indexOf(QStringLiteral(",CS["));
    return nztm.left(from) + Conversion + nztm.mid(to);
}

// Changes the method's name and leaves its other members and the parameters as the fixture has
// them. Method goes in unescaped, so it must not hold a quote or a backslash.
QString NztmJsonWithMethod(const QString& Method)
{
    QString json = Fixture("nztm", "projjson");
    return json.replace(QStringLiteral("\"name\":\"Transverse Mercator\""),
                        QStringLiteral("\"name\":\"%1\"").arg(Method));
}

const char* const Wgs84Geogcs =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";

// WKT1 as GDAL writes a system it has no name for.
QString Proj4Extension(const QString& Extension)
{
    // Extension brings its own keyword, which lets callers vary its spelling and brackets. Both
    // texts go in by one arg call, so a percent sign in a folder's path is not taken for a place
    // mark.
    return QStringLiteral("PROJCS[\"unnamed\",%1,PROJECTION[\"custom_proj4\"],UNIT[\"Meter\",1],%2]")
        .arg(QLatin1String(Wgs84Geogcs), Extension);
}

const char* const VerticalPart = "VERTCRS[\"NZVD2016 height\",VDATUM[\"New Zealand Vertical Datum 2016\"],"
                                 "CS[vertical,1],AXIS[\"h\",up,LENGTHUNIT[\"metre\",1]]]";

} // namespace

// Writes paths below Folder into PROJ4 extensions, names of methods and projections, and a file
// parameter; the two rotated pole texts have a number there instead. Nothing is created here, so a
// caller that wants a file or pipe at such a path must make it.
std::vector<TNamedPrjText> PrjTextsNamingFiles(const QString& Folder)
{
    // PROJ reads +init= as a file, a colon and a key within the file: with Folder /tmp/a the file
    // is /tmp/a/user.init and the key x. The texts that use the pipe as an init file add the key
    // themselves.
    const QString init = Folder + QStringLiteral("/user.init:x"), grid = Folder + QStringLiteral("/grid.gsb"),
                  pipe = Folder + QStringLiteral("/pipe");
    // A complete JSON object by itself. The last entry below adds a NUL and a further bracket, so
    // the text as a whole is not valid JSON, while a reader that stops at the NUL still sees a
    // whole Transformation.
    const QString transformation =
        QStringLiteral(
            "{\"type\":\"Transformation\",\"name\":\"x\",\"source_crs\":%1,\"target_crs\":%2,"
            "\"method\":{\"name\":\"NTv2\",\"id\":{\"authority\":\"EPSG\",\"code\":9615}},"
            "\"parameters\":[{\"name\":\"Latitude and longitude difference file\",\"value\":\"%3\","
            "\"id\":{\"authority\":\"EPSG\",\"code\":8656}}]}")
            .arg(Fixture("wgs84", "projjson"), Fixture("nzgd2000", "projjson"), pipe);
    const QString projBased = QStringLiteral("PROJ-based operation method: +proj=tmerc +init=") + init;
    return {
        {"WKT1, EXTENSION[\"PROJ4\"] with +init",
         Proj4Extension(QStringLiteral("EXTENSION[\"PROJ4\",\"+proj=tmerc +init=%1 +type=crs\"]").arg(init))},
        {"WKT1, EXTENSION[\"PROJ4\"] with +grids",
         Proj4Extension(QStringLiteral("EXTENSION[\"PROJ4\",\"+proj=hgridshift +grids=%1\"]").arg(grid))},
        {"WKT1, extension (\"proj4\") naming a pipe",
         Proj4Extension(
             QStringLiteral("extension\t(\"proj4\",\"+proj=tmerc +init=%1/pipe:x\")").arg(Folder))},
        {"WKT2, CONVERSION of a PROJ-based method",
         QStringLiteral("CONVERSION[\"x\",METHOD[\"%1\"]]").arg(projBased)},
        {"WKT2, PROJCRS of a PROJ method naming a grid",
         NztmWithConversion(
             QStringLiteral("CONVERSION[\"x\",METHOD[\"PROJ hgridshift grids=%1\"]]").arg(grid))},
        {"WKT2, PROJCRS of a PROJ-based method in printed quotes",
         NztmWithConversion(QStringLiteral("CONVERSION[\"x\",METHOD[\u201C%1\u201D]]").arg(projBased))},
        {"WKT1, PROJECTION of a PROJ method naming a pipe",
         QStringLiteral("PROJCS[\"unnamed\",%1,PROJECTION[\"PROJ tmerc init=%2/pipe:x\"],UNIT[\"Meter\",1]]")
             .arg(QLatin1String(Wgs84Geogcs), Folder)},
        {"WKT2, COMPOUNDCRS whose first part has a PROJ method",
         QStringLiteral("COMPOUNDCRS[\"x\",%1,%2]")
             .arg(NztmWithConversion(
                      QStringLiteral("CONVERSION[\"x\",METHOD[\"PROJ tmerc init=%1\"]]").arg(init)),
                  QLatin1String(VerticalPart))},
        {"PROJJSON, Conversion of a PROJ-based method",
         QStringLiteral(
             "{\"type\":\"Conversion\",\"name\":\"x\",\"method\":{\"name\":\"PROJ-based operation method: "
             "+proj=hgridshift +grids=%1\"}}")
             .arg(pipe)},
        {"PROJJSON, ProjectedCRS of a PROJ method",
         NztmJsonWithMethod(QStringLiteral("PROJ tmerc init=") + init)},
        // The library adds a PROJ method's parameters to its PROJ string by
        // name: a grid named by a number, looked for in the current folder.
        {"WKT2, rotated pole with a grid as a parameter",
         Fixture("rotated_pole", "wkt2_2019")
             .replace(QStringLiteral("\"lon_0\""), QStringLiteral("\"nadgrids\""))},
        {"PROJJSON, rotated pole with a grid as a parameter",
         Fixture("rotated_pole", "projjson")
             .replace(QStringLiteral("\"lon_0\""), QStringLiteral("\"nadgrids\""))},
        {"PROJJSON, Transformation naming a pipe, then a NUL",
         transformation + QChar(0) + QStringLiteral("}")},
    };
}

// The texts get their size from repeating or nesting ordinary parts. The numbers in the names are
// totals and include the parts the fixture already had.
std::vector<TNamedPrjText> CostlyPrjTexts()
{
    const QString esriNztm = Fixture("nztm", "wkt1_esri");
    const QString esriGeographic =
        QStringLiteral("GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,"
                       "298.257222101,AUTHORITY[\"EPSG\",\"7019\"]],AUTHORITY[\"EPSG\",\"6167\"]],PRIMEM["
                       "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
    const QString namedGeographic = QStringLiteral(
        "GEOGCS[\"NZGD2000\",DATUM[\"New_Zealand_Geodetic_Datum_2000\",SPHEROID[\"GRS 1980\",6378137,"
        "298.257222101,AUTHORITY[\"EPSG\",\"7019\"]],AUTHORITY[\"EPSG\",\"6167\"]],PRIMEM[\"Greenwich\",0],"
        "UNIT[\"degree\",0.0174532925199433]]");
    QString parameters = Fixture("nztm", "wkt2_2019");
    // One character before ",CS[" is the bracket that closes the conversion, so the parameters
    // land inside it. The 325 added make 330 with the five of a Transverse Mercator.
    parameters.insert(parameters.indexOf(QStringLiteral(",CS[")) - 1,
                      QStringLiteral(",PARAMETER[\"False easting\",1600000]").repeated(325));
    // WGS 84's ensemble with members added, each keyword spelt otherwise.
    QString members = Fixture("wgs84", "wkt2_2019");
    // Each repeat holds two members, so 150 repeats add 300 to the 7 that complete the 307 in the
    // name below. They go in front of the first member, and the comma at their end parts them from
    // it.
    members.insert(
        members.indexOf(QStringLiteral("MEMBER[")),
        QStringLiteral("Member [\"World Geodetic System 1984 (G730)\"],MEMBER\t[\"World Geodetic System 1984 "
                       "(G873)\"],")
            .repeated(150));
    QString ensemble = Fixture("wgs84", "projjson");
    // 11 is the length of "members":[ with its quotes, so the insertion starts right behind the
    // bracket. The comma ending each added member joins the last one to the list already there.
    // 752 added and 8 present make 760.
    ensemble.insert(ensemble.indexOf(QStringLiteral("\"members\":[")) + 11,
                    QStringLiteral("{\"name\":\"World Geodetic System 1984 (G730)\"},").repeated(752));
    QString shortMembers = Fixture("wgs84", "projjson");
    // A shorter name lets more members fit into about the same length: 1892 of 18 characters are
    // 34,056, against 752 of 45, or 33,840, above.
    shortMembers.insert(shortMembers.indexOf(QStringLiteral("\"members\":[")) + 11,
                        QStringLiteral("{\"name\":\"ETRF89\"},").repeated(1892));
    // Bound systems of NZTM as ESRI writes it, nested as deep as the
    // library reads.
    QString bound = esriNztm;
    // Each round makes the text so far the source and adds NZTM once more as the target, so five
    // rounds hold 1 + 5 = 6 copies of it, as the name below counts them.
    for (int i = 0; i < 5; ++i)
        bound =
            QStringLiteral("BOUNDCRS[SOURCECRS[%1],TARGETCRS[%2],ABRIDGEDTRANSFORMATION[\"t\",METHOD["
                           "\"Geocentric translations (geog2D domain)\",ID[\"EPSG\",9603]],PARAMETER["
                           "\"X-axis translation\",1,ID[\"EPSG\",8605]],PARAMETER[\"Y-axis translation\",2,"
                           "ID[\"EPSG\",8606]],PARAMETER[\"Z-axis translation\",3,ID[\"EPSG\",8607]]]]")
                .arg(bound, esriNztm);
    // The fourth text's name has a straight quote between printed ones. A reader that knows
    // straight quotes alone would pair it with the next name's opening quote, and from there on
    // take names for keywords and keywords for names.
    return {
        {"WKT1, compound of 66 projected parts",
         QStringLiteral("COMPD_CS[\"x\",%1]").arg(Repeated(esriNztm, 66))},
        {"WKT1, compound of 133 geographic parts, ESRI names",
         QStringLiteral("COMPD_CS[\"x\",%1]").arg(Repeated(esriGeographic, 133))},
        {"WKT1, compound of 133 geographic parts, datum names",
         QStringLiteral("COMPD_CS[\"x\",%1]").arg(Repeated(namedGeographic, 133))},
        {"WKT1, 133 parts behind a \" in printed quotes",
         QStringLiteral("COMPD_CS[\u201Cx\"\u201D,%1]").arg(Repeated(esriGeographic, 133))},
        {"WKT2, PROJCRS of 330 parameters", parameters},
        {"WKT2, 307 members as Member [ and MEMBER\\t[", members},
        {"PROJJSON, 760 members behind a NUL", ensemble + QChar(0) + QStringLiteral("]")},
        {"PROJJSON, 1,900 members behind a NUL", shortMembers + QChar(0) + QStringLiteral("]")},
        {"WKT, bound systems of 6 ESRI NZTMs", bound},
    };
}

// Combines 4 conversions with 3 wrappers into 12 texts, the wrappers changing fastest. The method
// and its file parameter carry no codes, so they can be told by name alone.
std::vector<TNamedPrjText> PrjTextsStoppingTheLibrary()
{
    // Per row: the label, the method, the file parameter's name and the file. The label goes into
    // the text's name, the other three into the WKT.
    static const char* const conversions[][4] = {
        {"NTv2, nzgd2kgrid0005.gsb", "NTv2", "Latitude and longitude difference file", "nzgd2kgrid0005.gsb"},
        {"NTv2, BETA2007.gsb", "NTv2", "Latitude and longitude difference file", "BETA2007.gsb"},
        {"NTv2, ntf_r93.gsb", "NTv2", "Latitude and longitude difference file", "ntf_r93.gsb"},
        {"gtx", "Geographic3D to GravityRelatedHeight (gtx)", "Geoid (height correction) model file",
         "nzgd2kgrid0005.gsb"},
    };
    static const char* const wrappers[][2] = {
        {"whole", "%1"},
        {"first part of a COMPOUNDCRS",
         "COMPOUNDCRS[\"c\",%1,VERTCRS[\"h\",VDATUM[\"v\"],CS[vertical,1],AXIS[\"h\",up,"
         "LENGTHUNIT[\"metre\",1]]]]"},
        {"source of a BOUNDCRS",
         "BOUNDCRS[SOURCECRS[%1],TARGETCRS[GEOGCRS[\"WGS 84\",DATUM[\"World Geodetic System 1984\","
         "ELLIPSOID[\"WGS 84\",6378137,298.257223563]],CS[ellipsoidal,2],AXIS[\"lat\",north,"
         "ANGLEUNIT[\"degree\",0.0174532925199433]],AXIS[\"lon\",east,ANGLEUNIT[\"degree\","
         "0.0174532925199433]]]],ABRIDGEDTRANSFORMATION[\"t\",METHOD[\"Geocentric translations (geog2D "
         "domain)\"],PARAMETER[\"X-axis translation\",0,LENGTHUNIT[\"metre\",1]],PARAMETER[\"Y-axis "
         "translation\",0,LENGTHUNIT[\"metre\",1]],PARAMETER[\"Z-axis translation\",0,"
         "LENGTHUNIT[\"metre\",1]]]]"},
    };
    // The names live as long as the program: the texts point into them.
    static const std::vector<std::string> names = [] {
        // These loops must nest as the ones below do, for names are matched to texts by position.
        // The vector is const once built, so the pointers from c_str stay good.
        std::vector<std::string> all;
        for (const auto& c : conversions)
            for (const auto& w : wrappers)
                all.push_back(std::string(c[0]) + ", " + w[0]);
        return all;
    }();
    std::vector<TNamedPrjText> texts;
    for (const auto& c : conversions) {
        const QString projected =
            QStringLiteral("PROJCRS[\"p\",BASEGEOGCRS[\"g\",DATUM[\"d\",ELLIPSOID[\"GRS 1980\",6378137,"
                           "298.257222101]]],CONVERSION[\"x\",METHOD[\"%1\"],PARAMETERFILE[\"%2\",\"%3\"]],"
                           "CS[Cartesian,2],AXIS[\"x\",east,LENGTHUNIT[\"metre\",1]],AXIS[\"y\",north,"
                           "LENGTHUNIT[\"metre\",1]]]")
                .arg(QLatin1String(c[1]), QLatin1String(c[2]), QLatin1String(c[3]));
        // texts.size() before the push is the index of the text being made: the second conversion
        // in the third wrapper gets 1 * 3 + 2 = 5, which is "NTv2, BETA2007.gsb, source of a
        // BOUNDCRS".
        for (const auto& w : wrappers)
            texts.push_back({names[texts.size()].c_str(), QString::fromLatin1(w[1]).arg(projected)});
    }
    return texts;
}

namespace {

// A projected system on GRS 1980 whose conversion is Conversion.
QString ProjectedWith(const QString& Conversion)
{
    return QStringLiteral("PROJCRS[\"p\",BASEGEOGCRS[\"g\",DATUM[\"d\",ELLIPSOID[\"GRS 1980\",6378137,"
                          "298.257222101]]],%1,CS[Cartesian,2],AXIS[\"x\",east,LENGTHUNIT[\"metre\",1]],"
                          "AXIS[\"y\",north,LENGTHUNIT[\"metre\",1]]]")
        .arg(Conversion);
}

QString Ntv2Conversion(const QString& Grid)
{
    return QStringLiteral("CONVERSION[\"x\",METHOD[\"NTv2\"],PARAMETERFILE[\"Latitude and longitude "
                          "difference file\",\"%1\"]]")
        .arg(Grid);
}

const char* const Ntv2Transformation =
    "ABRIDGEDTRANSFORMATION[\"NZGD2000 to WGS 84 by NTv2\",METHOD[\"NTv2\",ID[\"EPSG\",9615]],"
    "PARAMETERFILE[\"Latitude and longitude difference file\",\"nzgd2kgrid0005.gsb\",ID[\"EPSG\",8656]]]";

} // namespace

// The grid is named in the part that defines a projected system; in the BOUNDCRS text the step to
// WGS 84 names one as well. The files stand without a folder, unlike the paths in
// PrjTextsNamingFiles.
std::vector<TNamedPrjText> ConversionsNamingGrids()
{
    const QString nztmGrid = ProjectedWith(Ntv2Conversion(QStringLiteral("nzgd2kgrid0005.gsb")));
    QString json = Fixture("nztm", "projjson");
    // The search starts at "conversion" so that an earlier list of parameters in the text cannot
    // be taken for the conversion's.
    const qsizetype parameters =
        json.indexOf(QStringLiteral("\"parameters\":["), json.indexOf("\"conversion\""));
    // 14 is the length of "parameters":[ with its quotes. The file becomes the first parameter,
    // ahead of those of NZTM, while the method keeps its name.
    json.insert(parameters + 14, QStringLiteral("{\"name\":\"Latitude and longitude difference file\","
                                                "\"value\":\"nzgd2kgrid0005.gsb\"},"));
    // The file appears as a PARAMETERFILE, as the value of a plain PARAMETER, and in lower case
    // with round brackets. In the DERIVEDPROJCRS the base has a plain Transverse Mercator, and the
    // deriving conversion alone names the grid.
    return {
        {"WKT2, NTv2 naming nzgd2kgrid0005.gsb", nztmGrid},
        {"WKT2, NTv2 naming BETA2007.gsb", ProjectedWith(Ntv2Conversion(QStringLiteral("BETA2007.gsb")))},
        {"WKT2, NTv2 naming ntf_r93.gsb", ProjectedWith(Ntv2Conversion(QStringLiteral("ntf_r93.gsb")))},
        {"WKT2, gtx naming BETA2007.gsb",
         ProjectedWith(
             QStringLiteral("CONVERSION[\"x\",METHOD[\"Geographic3D to GravityRelatedHeight (gtx)\"],"
                            "PARAMETERFILE[\"Geoid (height correction) model file\",\"BETA2007.gsb\"]]"))},
        {"WKT2, NZLVD naming ntf_r93.gsb",
         ProjectedWith(
             QStringLiteral("CONVERSION[\"x\",METHOD[\"Vertical Offset by Grid Interpolation (NZLVD)\"],"
                            "PARAMETERFILE[\"Vertical offset file\",\"ntf_r93.gsb\"]]"))},
        {"WKT2, a file as a parameter's value",
         ProjectedWith(QStringLiteral("CONVERSION[\"x\",METHOD[\"NTv2\"],PARAMETER[\"Latitude and longitude "
                                      "difference file\",\"nzgd2kgrid0005.gsb\"]]"))},
        {"WKT2, parameterfile ( in printed quotes",
         ProjectedWith(QStringLiteral("CONVERSION[\"x\",METHOD[\"NTv2\"],parameterfile (\u201CLatitude and "
                                      "longitude difference file\u201D,\u201Cnzgd2kgrid0005.gsb\u201D)]"))},
        {"WKT2, COMPOUNDCRS whose first part names a grid",
         QStringLiteral("COMPOUNDCRS[\"c\",%1,%2]").arg(nztmGrid, QLatin1String(VerticalPart))},
        {"WKT2, BOUNDCRS whose source names a grid",
         QStringLiteral("BOUNDCRS[SOURCECRS[%1],TARGETCRS[%2],%3]")
             .arg(nztmGrid, Fixture("wgs84", "wkt2_2019"), QLatin1String(Ntv2Transformation))},
        {"WKT2, DERIVEDPROJCRS whose conversion names a grid",
         QStringLiteral(
             "DERIVEDPROJCRS[\"d\",BASEPROJCRS[\"p\",BASEGEOGCRS[\"g\",DATUM[\"d\",ELLIPSOID["
             "\"GRS 1980\",6378137,298.257222101]]],CONVERSION[\"t\",METHOD[\"Transverse Mercator\"],"
             "PARAMETER[\"Scale factor at natural origin\",0.9996]]],DERIVINGCONVERSION[\"x\","
             "METHOD[\"NTv2\"],PARAMETERFILE[\"Latitude and longitude difference file\","
             "\"nzgd2kgrid0005.gsb\"]],CS[Cartesian,2],AXIS[\"x\",east,LENGTHUNIT[\"metre\",1]],"
             "AXIS[\"y\",north,LENGTHUNIT[\"metre\",1]]]")},
        {"WKT1, PROJCS with a PARAMETERFILE",
         QStringLiteral("PROJCS[\"p\",%1,PROJECTION[\"Transverse_Mercator\"],PARAMETERFILE[\"Latitude and "
                        "longitude difference file\",\"nzgd2kgrid0005.gsb\"],UNIT[\"metre\",1]]")
             .arg(QLatin1String(Wgs84Geogcs))},
        {"PROJJSON, NZTM whose conversion names a grid", json},
    };
}

// The counterpart of ConversionsNamingGrids: the source is NZTM with its own conversion untouched,
// and the grid is named just in the step that leads to WGS 84. Both texts state the same binding,
// once in WKT2 and once in PROJJSON.
std::vector<TNamedPrjText> BoundToWgs84ByAGrid()
{
    const QString transformation = QString::fromLatin1(
        R"j("transformation":{"name":"NZGD2000 to WGS 84 by NTv2","method":{"name":"NTv2","id":)j"
        R"j({"authority":"EPSG","code":9615}},"parameters":[{"name":"Latitude and longitude difference )j"
        R"j(file","value":"nzgd2kgrid0005.gsb","id":{"authority":"EPSG","code":8656}}]})j");
    return {
        {"WKT2, NZTM bound to WGS 84 by NTv2",
         QStringLiteral("BOUNDCRS[SOURCECRS[%1],TARGETCRS[%2],%3]")
             .arg(Fixture("nztm", "wkt2_2019"), Fixture("wgs84", "wkt2_2019"),
                  QLatin1String(Ntv2Transformation))},
        {"PROJJSON, NZTM bound to WGS 84 by NTv2",
         QStringLiteral("{\"type\":\"BoundCRS\",\"source_crs\":%1,\"target_crs\":%2,%3}")
             .arg(Fixture("nztm", "projjson"), Fixture("wgs84", "projjson"), transformation)},
    };
}

// Each text has a PROJ4 extension next to ordinary WKT1, and its name is the definition it was
// made from, so PrjTextNamed finds the first one by EPSG:3857.
std::vector<TNamedPrjText> GdalProj4ExtensionTexts()
{
    // GDAL 3.6's WKT1 of each: gdalsrsinfo -o wkt1 --single-line <system>
    const QString geogcs = QStringLiteral(
        "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\","
        "\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT["
        "\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4326\"]]");
    // Shared by the first three texts, from the projection to the extension. The extension sets +a
    // and +b both to 6378137, a sphere, while the GEOGCS describes a flattened ellipsoid, so it
    // says something the rest of the WKT does not.
    const QString mercator = QStringLiteral(
        "PROJECTION[\"Mercator_1SP\"],PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",1],"
        "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1,AUTHORITY[\"EPSG\","
        "\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],EXTENSION[\"PROJ4\",\"+proj=merc "
        "+a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +nadgrids=@null +wktext "
        "+no_defs\"]");
    const QString unknownGeogcs = QStringLiteral(
        "GEOGCS[\"unknown\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\","
        "\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT["
        "\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]]]");
    // ESRI:102100 spells out its own GEOGCS, since its prime meridian and unit carry no codes. In
    // the last two texts the extension adds what the WKT leaves out: the sweep axis of geos, and
    // for healpix the projection itself.
    return {
        {"EPSG:3857",
         QStringLiteral("PROJCS[\"WGS 84 / Pseudo-Mercator\",%1,%2,AUTHORITY[\"EPSG\",\"3857\"]]")
             .arg(geogcs, mercator)},
        {"ESRI:102100",
         QStringLiteral(
             "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere (deprecated)\",GEOGCS[\"WGS 84\",DATUM["
             "\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
             "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\","
             "0.0174532925199433]],%1,AUTHORITY[\"ESRI\",\"102100\"]]")
             .arg(mercator)},
        {"ESRI:102113",
         QStringLiteral("PROJCS[\"WGS_1984_Web_Mercator (deprecated)\",%1,%2,AUTHORITY[\"ESRI\",\"102113\"]]")
             .arg(geogcs, mercator)},
        {"+proj=geos +h=35785831 +lon_0=0 +sweep=x +datum=WGS84",
         QStringLiteral("PROJCS[\"unknown\",%1,PROJECTION[\"Geostationary_Satellite\"],PARAMETER["
                        "\"central_meridian\",0],PARAMETER[\"satellite_height\",35785831],PARAMETER["
                        "\"false_easting\",0],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1,AUTHORITY["
                        "\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],EXTENSION["
                        "\"PROJ4\",\"+proj=geos +sweep=x +lon_0=0 +h=35785831 +x_0=0 +y_0=0 +datum=WGS84 "
                        "+units=m +no_defs\"]]")
             .arg(unknownGeogcs)},
        {"+proj=healpix +datum=WGS84",
         QStringLiteral("PROJCS[\"unknown\",%1,PROJECTION[\"custom_proj4\"],UNIT[\"metre\",1,AUTHORITY["
                        "\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],EXTENSION["
                        "\"PROJ4\",\"+proj=healpix +datum=WGS84 +wktext +no_defs\"]]")
             .arg(unknownGeogcs)},
    };
}

// Compares the characters and not the pointers, so a caller can pass its own literal. The first
// match wins and is returned as a copy.
QString PrjTextNamed(const std::vector<TNamedPrjText>& Texts, const char* Name)
{
    for (const TNamedPrjText& text : Texts)
        if (std::strcmp(text.Name, Name) == 0)
            return text.Text;
    throw std::runtime_error(std::string("no .prj text named ") + Name);
}

} // namespace trvtest
