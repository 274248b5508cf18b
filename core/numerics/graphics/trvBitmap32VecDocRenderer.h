#pragma once

// Draws a vector document (trvVecDoc) onto an ARGB32 image of any size,
// scaling it from the document's design size.

#include "trvVecDoc.h"

#include <QImage>

namespace trv {

class TBitmap32VecDocRenderer
{
public:
    TBitmap32VecDocRenderer() = default;
    explicit TBitmap32VecDocRenderer(TVectorDoc* ADoc) : FVectorDoc(ADoc) {}

    // The document to draw; not owned.
    TVectorDoc* VectorDoc() const { return FVectorDoc; }
    void SetVectorDoc(TVectorDoc* ADoc) { FVectorDoc = ADoc; }

    // A new Format_ARGB32 image of the document's design size, transparent
    // where nothing is drawn, with the document drawn into it. The image keeps
    // its alpha channel, so whoever draws it elsewhere blends it (the
    // transparent draw mode of the original bitmaps). Without a document:
    // Exception "VectorDoc not initialized".
    QImage Render();
    // Draws the document into Bitmap at Bitmap's size, in list order; a
    // command that fails stops the drawing and leaves what was drawn before
    // it. An image of another format is converted to Format_ARGB32 first.
    // Without a document: EInvalidOperation "VectorDoc not initialized".
    void Render(QImage& Bitmap);

    // A number on a target of BitmapSize along an axis whose design size is
    // DesignSize, in 32-bit floating point: Pcnt / 100 x BitmapSize, else
    // Px / DesignSize x BitmapSize. EInvalidOperation "VecNum is missing Px
    // and Pcnt values" for a number with neither part; a Px number against a
    // design size of 0 or less fails too (it would give no finite position).
    static float MapNum(const TVecNum& Num, int32_t DesignSize, int32_t BitmapSize);

private:
    TVectorDoc* FVectorDoc = nullptr;
};

} // namespace trv
