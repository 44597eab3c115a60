#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

struct sImageTGA;

// A decoded bitmap for a texture: recognises an image file by its leading bytes (unwrapping CCZ and
// gzip first), decodes PNG, JPEG, TIFF and WebP through their libraries and reads the PVR, PKM, DDS,
// KTX and TGA containers itself, decoding GPU-compressed data in software when the GPU cannot take
// it. Saves RGBA or RGB images as PNG or JPEG.
class Image : public Ref {
public:
    enum class Format { JPG, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, TGA, RAW_DATA, UNKNOWN };

    static constexpr int MIPMAP_MAX = 16;
    // Decoded pixels never take more than this: it bounds what a forged header can make us allocate,
    // and no texture the GPU takes comes near it.
    static constexpr ssize_t MAX_DATA_LENGTH = 256 * 1024 * 1024;
    // The most pixels a picture may claim, the largest texture a GPU takes (8192 x 8192): a header
    // claiming more is refused before its decoder allocates anything for it, in every build, whatever
    // the allocator would have let through.
    static constexpr int64_t MAX_PIXELS = int64_t{8192} * 8192;
    static bool fitsPixelBudget(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= MAX_PIXELS && height <= MAX_PIXELS &&
               width * height <= MAX_PIXELS;
    }

    // Whether RGBA PNGs are premultiplied as they are decoded.
    static bool PNG_PREMULTIPLIED_ALPHA_ENABLED;

    Image();
    ~Image() override;

    // Resolves the path through FileUtils; main thread only.
    bool initWithImageFile(const std::string& path);
    // Takes a full path as it is, so it may run on a loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width * height * 4 bytes of RGBA8888; dataLen and bitsPerComponent are not used.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    MipmapInfo* getMipmaps() { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    // PNG when the lower-cased path contains ".png", JPEG otherwise; only RGBA8888 and RGB888 images
    // can be saved. True when the file was written.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

protected:
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    bool initWithTGAData(sImageTGA* tgaData);

    bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    bool saveImageToJPG(const std::string& filePath);

    void premultipliedAlpha();

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(Image);

    // Drops whatever a failed decoder left behind.
    void releaseData();
    // After a PVR level walk that decoded in software: level 0 becomes the data.
    void adoptUnpackedLevels();
    bool decodePVRTCLevel(const unsigned char* encoded, ssize_t available, int width, int height,
                          bool twoBit);
    bool initWithBlockCompressedLevels(const unsigned char* levelData, ssize_t available, int width,
                                       int height, int levels, int blockSize, int levelGap, int decodeFlag,
                                       bool s3tc, bool keepCompressed,
                                       Texture2D::PixelFormat compressedFormat);
};

NS_CC_END
