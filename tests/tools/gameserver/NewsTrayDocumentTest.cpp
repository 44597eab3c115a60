// The standalone server's default news tray: the pre-login document names the banner on this server's
// own address, and the banner is a 480 x 90 picture.

#include <zlib.h>

#include <string>

#include "GameServerFixture.h"

namespace {

// Unpacks a gzip body held in memory. Damaged or cut input gives "", never the part unpacked so
// far.
std::string TrayGunzip(const std::string& packed) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer in place of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    // Z_OK means there is more to do. Input that ends too early makes inflate return Z_BUF_ERROR,
    // which ends the loop and leads to the empty result.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Only the filled part of the buffer is taken: with 16000 bytes still free, 384 are
        // appended.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : "";
}

// The caller makes sure that four bytes exist from here on. The bytes 00 00 01 E0 give 480;
// without the unsigned cast E0 could be widened as a negative number and spoil the upper bits.
uint32_t TrayBigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class NewsTrayDocumentTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override { options.defaultNewsTray = true; }
};

TEST_F(NewsTrayDocumentTest, ThePreLoginDocumentNamesTheBannerOnThisServer) {
    const auto reply = client->Get("/drawguess/json/pre_login_free.json.gz");
    ASSERT_TRUE(reply);
    rapidjson::Document document;
    // A failed unpacking parses as an empty text, which leaves no object, so the next assertion
    // stops the test before members are looked up.
    document.Parse(TrayGunzip(reply->body).c_str());
    ASSERT_TRUE(document.IsObject());
    const rapidjson::Value& tray = document["notifications"]["newstab_default_data"];
    const std::string image = tray["newstab_default_image"].GetString();
    EXPECT_EQ(image, "http://127.0.0.1:" + std::to_string(port) + "/drawguess/newstray/banner.png");
    EXPECT_STREQ(tray["newstab_default_click"].GetString(), "open_invite");
    EXPECT_EQ(
        document["notifications"]["newstab_turn_off_ads_data"]["newstab_turn_off_ads_image"].GetString(),
        image);

    const auto banner = client->Get("/drawguess/newstray/banner.png");
    ASSERT_TRUE(banner);
    ASSERT_EQ(banner->status, 200);
    // The width is read from bytes 16 to 19 and the height from 20 to 23, after the 8-byte
    // signature and the first chunk's length and type.
    ASSERT_GT(banner->body.size(), 24u);
    EXPECT_EQ(banner->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(TrayBigEndian(banner->body, 16), 480u);
    EXPECT_EQ(TrayBigEndian(banner->body, 20), 90u);
}

}  // namespace
