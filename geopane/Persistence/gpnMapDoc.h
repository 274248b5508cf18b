#pragma once

// Saves what a map view control shows (title, world system, zoom, centre and
// its layers) to a map document and reads it back into a control.

#include "gpnLayerFactory.h"
#include "gpnMapDocLayerPersist.h"

#include <QString>
#include <QStringList>

namespace gpn {

class TGeoPaneControl;

class EMapDocReaderError : public trv::Exception
{
public:
    using Exception::Exception;
};

class TMapDocWriter
{
public:
    // A null registry raises EArgumentNilException "LayerPersistFactory".
    TMapDocWriter(const QString& DocumentTypeID, const IMapDocLayerPersistFactoryPtr& LayerPersistFactory);

    // Layers without a persister are left out. The document replaces
    // FileName only when everything was written: a failing persister leaves
    // an existing file as it was, and its exception reaches the caller.
    void Write(const QString& FileName, TGeoPaneControl* MapControl,
               TMapDocExternalResourcePolicy ExtResPolicy);

private:
    QString FDocumentTypeID;
    IMapDocLayerPersistFactoryPtr FLayerPersistFactory;
};

class TMapDocReader
{
public:
    // A null layer factory raises EArgumentException "LayerFactory", a null
    // registry EArgumentNilException "LayerPersistFactory".
    TMapDocReader(const QString& DocumentTypeID, const ILayerFactoryPtr& LayerFactory,
                  const IMapDocLayerPersistFactoryPtr& LayerPersistFactory);

    // Limits on what a document from outside may ask for.
    int64_t MaxEntrySize() const { return FMaxEntrySize; }
    void SetMaxEntrySize(int64_t Value) { FMaxEntrySize = Value; }
    int64_t MaxGridCells() const { return FMaxGridCells; }
    void SetMaxGridCells(int64_t Value) { FMaxGridCells = Value; }

    // Failures of the document as a whole raise before the control changes;
    // a layer entry that fails is skipped and the rest are read.
    void Read(const QString& FileName, TGeoPaneControl* MapControl);
    // Why each layer entry of the last Read failed ("name (type): reason").
    // An entry of a kind the registry or the layer factory does not know is
    // left out with a warning naming it and the document; one whose special
    // layer the control did not make is left out quietly.
    const QStringList& SkippedLayers() const { return FSkippedLayers; }

private:
    QString FDocumentTypeID;
    ILayerFactoryPtr FLayerFactory;
    IMapDocLayerPersistFactoryPtr FLayerPersistFactory;
    int64_t FMaxEntrySize = TMapDocResourcePersist::DefaultMaxEntrySize;
    int64_t FMaxGridCells = TMapDocResourcePersist::DefaultMaxGridCells;
    QStringList FSkippedLayers;
};

} // namespace gpn
