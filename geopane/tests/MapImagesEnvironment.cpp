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
        // Sizes differ so that tests can tell the buttons' images apart.
        const struct
        {
            const char* name;
            int size;
        } images[] = {{"MapWindowFactory.AddLayer", 16},
                      {"MapWindowFactory.DeleteLayer", 18},
                      {"MapWindowFactory.Edit", 20},
                      {"MapWindowFactory.ExploreShape", 16}};
        QRgb colour = 0xFF204060;
        for (const auto& i : images) {
            const QString id = QString::fromLatin1(i.name);
            if (trv::TExternalResources::Instance().HasResource(id))
                continue;
            auto* image = new QImage(i.size, i.size, QImage::Format_ARGB32);
            image->fill(colour);
            colour += 0x00101010;
            trv::TExternalResources::Instance().Add(id, trv::ertPng, image);
        }
    }
};

const ::testing::Environment* const gMapImages = ::testing::AddGlobalTestEnvironment(new TMapImages);

} // namespace
