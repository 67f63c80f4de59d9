#include "ipsetter/codec/device_traits.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(DeviceTraits, SplitsModelBrandAndVersion)
{
    const HostNameParts three = split_host_name(QStringLiteral("IP3133-ACME-0105"));
    EXPECT_EQ(three.model, QStringLiteral("IP3133"));
    EXPECT_EQ(three.brand, QStringLiteral("ACME"));
    EXPECT_EQ(three.version, QStringLiteral("0105"));
    // The version is what follows the last dash, the brand stops at the second.
    const HostNameParts four = split_host_name(QStringLiteral("VS2402-Big-Co-0301"));
    EXPECT_EQ(four.brand, QStringLiteral("Big"));
    EXPECT_EQ(four.version, QStringLiteral("0301"));
    const HostNameParts none = split_host_name(QStringLiteral("camera"));
    EXPECT_EQ(none.model, QStringLiteral("camera"));
    EXPECT_TRUE(none.brand.isEmpty());
    EXPECT_TRUE(none.version.isEmpty());
}

TEST(DeviceTraits, SearchSupportAndWirelessFollowModelAndVersion)
{
    struct Case
    {
        const char *host_name;
        bool drm;
        bool wireless;
    };
    const Case cases[] = {
        {"IP3133-ACME-0102", true, true},  // at the minimum
        {"IP3133-ACME-0101", false, true}, // below it
        {"IP3133-ACME-01", false, true},   // a shorter version is lower
        {"IP3133-ACME-01029", true, true}, // only four characters count
        {"IP3132-B-0103", false, false},   {"IP31X2-B-0104", true, false},
        {"VS3102-B-0108", false, false},   {"IP21x1-B-0299", false, false},
        {"VS2402-B-0300", true, false},    {"VS3101-B-9999", false, false}, // never
        {"-B-0500", false, false},                                          // empty model
        {"IP7139-B-0001", true, true},                                      // no minimum listed
        {"IP713-B-0001", true, false},  // model too short for a sixth character
        {"IP2001-B-0A09", true, false}, // taken as VS3102, version passes
        {"IP2001-B-1A00", true, false},    {"IP2001-B-0B09", false, false}, // taken as VS3101
        {"IP2001-B-0", false, false},      {"", true, false},               // an empty name
    };
    for (const Case &c : cases) {
        const DeviceTraits traits = device_traits(QString::fromLatin1(c.host_name));
        EXPECT_EQ(traits.drm_support, c.drm) << c.host_name;
        EXPECT_EQ(traits.wireless, c.wireless) << c.host_name;
    }
    EXPECT_EQ(device_traits(QStringLiteral("IP3133-ACME-0105")).brand, QStringLiteral("ACME"));
    const DeviceTraits silent = device_traits(std::nullopt);
    EXPECT_FALSE(silent.drm_support);
    EXPECT_FALSE(silent.wireless);
}

TEST(DeviceTraits, SearchReplyModelAndWireless)
{
    EXPECT_EQ(model_of_server_name(QStringLiteral("IP7134-hall")), QStringLiteral("IP7134"));
    EXPECT_EQ(model_of_server_name(QStringLiteral("IP7134")), QStringLiteral("IP7134"));
    EXPECT_TRUE(search_model_wireless(QStringLiteral("IP7134")));
    EXPECT_TRUE(search_model_wireless(QStringLiteral("IP7133")));
    EXPECT_FALSE(search_model_wireless(QStringLiteral("IP7135")));
    EXPECT_FALSE(search_model_wireless(QStringLiteral("IP713")));
}

} // namespace
} // namespace vestra
