// The named images the map library's panel controls take from the image
// registry, registered once for the whole test run as a host would.

#include "trvExternalResources.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class TMapImages : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* const names[] = {"MapWindowFactory.AddLayer", "MapWindowFactory.DeleteLayer",
                                     "MapWindowFactory.Edit", "MapWindowFactory.ExploreShape"};
        QRgb colour = 0xFF204060;
        for (const char* name : names) {
            const QString id = QString::fromLatin1(name);
            if (trv::TExternalResources::Instance().HasResource(id))
                continue;
            auto* image = new QImage(16, 16, QImage::Format_ARGB32);
            image->fill(colour);
            colour += 0x00101010;
            trv::TExternalResources::Instance().Add(id, trv::ertPng, image);
        }
    }
};

const ::testing::Environment* const gMapImages = ::testing::AddGlobalTestEnvironment(new TMapImages);

} // namespace
