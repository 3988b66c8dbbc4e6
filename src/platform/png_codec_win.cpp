/*
 * Decodes and encodes PNG through the Windows Imaging Component. Each call opens COM for its
 * thread, makes a factory and chains coder objects whose Com wrappers release them at every
 * return. Decoding takes the first frame of a PNG container, converts it to RGBA and composes each
 * row onto white into the caller's store. Encoding hands BGR rows to the PNG encoder and copies
 * the finished bytes out of an in-memory stream. Failures carry a short text and, where there is
 * one, the HRESULT in hex.
 */
#include "platform/png_codec.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cmath>
#include <utility>

namespace zelvane::platform {

namespace {

// Owns one COM interface pointer.
template <typename T> class Com {
public:
    Com() = default;
    ~Com() {
        if (p_)
            p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // This is for a creating call's out-parameter. Use it only on an empty wrapper, or the old
    // pointer is lost without Release.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM for the calling thread for as long as the coder runs; a thread that has COM already keeps its own.
class ComScope {
public:
    // S_FALSE (COM already on in this mode) counts as success and is balanced by CoUninitialize,
    // just like S_OK.
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // RPC_E_CHANGED_MODE means the thread already runs COM in the other mode. The coder still
    // works there, and nothing is uninitialised because the call failed.
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

PngResult failed(PngFailure failure, const char* what, HRESULT hr) {
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    return PngResult{failure, std::string(what) + " (" + code + ")"};
}

bool makeFactory(Com<IWICImagingFactory>& factory, HRESULT& hr) {
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(factory.out()));
    return SUCCEEDED(hr);
}

} // namespace

PngResult decodePngRgb(const std::uint8_t* data, std::size_t size, const PngPixelStore& store) {
    ComScope com;
    if (!com.usable())
        return failed(PngFailure::NotPng, "COM is not available", E_FAIL);
    // InitializeFromMemory takes a DWORD length, so a larger buffer would be cut short.
    if (size > 0xffffffffu)
        return PngResult{PngFailure::NotPng, "too many bytes"};
    HRESULT hr;
    Com<IWICImagingFactory> factory;
    if (!makeFactory(factory, hr))
        return failed(PngFailure::NotPng, "no imaging component", hr);
    Com<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(stream.out())) ||
        FAILED(hr = stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return failed(PngFailure::NotPng, "cannot read the bytes", hr);
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                     decoder.out())))
        return failed(PngFailure::NotPng, "unknown image format", hr);
    GUID container{};
    // WIC decodes other formats too; only a PNG container is accepted here.
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatPng)
        return PngResult{PngFailure::NotPng, "not a PNG container"};
    Com<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(hr = decoder->GetFrame(0, frame.out())) || FAILED(hr = frame->GetSize(&width, &height)))
        return failed(PngFailure::NotPng, "no picture", hr);
    // The store learns the size before any pixel is converted; if it throws, the wrappers release
    // everything on the way out.
    std::uint8_t* pixels = store(width, height);
    Com<IWICFormatConverter> converter;
    if (FAILED(hr = factory->CreateFormatConverter(converter.out())) ||
        FAILED(hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr,
                                          0.0, WICBitmapPaletteTypeCustom)))
        return failed(PngFailure::Damaged, "cannot convert the picture", hr);
    // Row by row, so that only one row of the four-channel form is held at a time; each pixel is
    // composed onto white in linear light with the 2.2 gamma of sRGB, as libpng composes on Linux.
    double linear[256];
    // Each 8-bit level's linear value is held in a table, so the inner loop only looks it up.
    for (int v = 0; v < 256; ++v)
        linear[v] = std::pow(v / 255.0, 2.2);
    std::string row(static_cast<std::size_t>(width) * 4, '\0');
    for (UINT y = 0; y < height; ++y) {
        const WICRect line{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        if (FAILED(hr = converter->CopyPixels(&line, width * 4, width * 4, reinterpret_cast<BYTE*>(row.data()))))
            return failed(PngFailure::Damaged, "damaged picture data", hr);
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * width * 3;
        for (UINT x = 0; x < width; ++x) {
            const auto* in = reinterpret_cast<const unsigned char*>(row.data()) + static_cast<std::size_t>(x) * 4;
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                // Opaque pixels are copied unchanged, which skips the pow round trip and its
                // rounding.
                if (alpha == 255) {
                    out[x * 3 + c] = in[c];
                } else {
                    // Example: alpha 128 over a channel of 0 gives a ≈ 0.502 and mixed ≈ 0.498,
                    // which maps back to 0.728 × 255 and rounds to 186. Alpha 0 gives mixed 1, so
                    // the result is 255, white.
                    const double a = alpha / 255.0;
                    const double mixed = a * linear[in[c]] + (1.0 - a);
                    out[x * 3 + c] = static_cast<std::uint8_t>(std::lround(std::pow(mixed, 1.0 / 2.2) * 255.0));
                }
            }
        }
    }
    return {};
}

PngResult encodePngRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                       std::vector<std::uint8_t>& out) {
    ComScope com;
    if (!com.usable())
        return failed(PngFailure::Encode, "COM is not available", E_FAIL);
    // Empty pictures are refused. The width bound keeps width × 3 within 0x7fffffff for the
    // strides passed below.
    if (width == 0 || height == 0 || width > 0x7fffffffu / 3)
        return PngResult{PngFailure::Encode, "no picture"};
    HRESULT hr;
    Com<IWICImagingFactory> factory;
    if (!makeFactory(factory, hr))
        return failed(PngFailure::Encode, "no imaging component", hr);
    Com<IStream> stream;
    // This is a growing in-memory stream; TRUE makes it free its memory when the stream is
    // released.
    if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.out())))
        return failed(PngFailure::Encode, "no memory stream", hr);
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    // SetPixelFormat may swap this for the nearest format the encoder supports, so it is checked
    // after the call.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
        FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(hr = encoder->CreateNewFrame(frame.out(), options.out())) ||
        FAILED(hr = frame->Initialize(options.get())) || FAILED(hr = frame->SetSize(width, height)) ||
        FAILED(hr = frame->SetPixelFormat(&format)))
        return failed(PngFailure::Encode, "cannot start the PNG coder", hr);
    if (format != GUID_WICPixelFormat24bppBGR)
        return PngResult{PngFailure::Encode, "the PNG coder takes no 24-bit pictures"};
    // The coder takes blue, green, red: each row is turned around on its way in.
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rgb + static_cast<std::size_t>(y) * width * 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            // Example: an input pixel of 10, 20, 30 goes into the row as 30, 20, 10.
            row[x * 3] = static_cast<char>(in[x * 3 + 2]);
            row[x * 3 + 1] = static_cast<char>(in[x * 3 + 1]);
            row[x * 3 + 2] = static_cast<char>(in[x * 3]);
        }
        if (FAILED(hr = frame->WritePixels(1, width * 3, width * 3, reinterpret_cast<BYTE*>(row.data()))))
            return failed(PngFailure::Encode, "cannot write the picture", hr);
    }
    // The frame is committed before the encoder; only after both are all the bytes in the stream.
    if (FAILED(hr = frame->Commit()) || FAILED(hr = encoder->Commit()))
        return failed(PngFailure::Encode, "cannot finish the PNG", hr);
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    // The byte count comes from Stat, since the memory block can be larger than what was written.
    if (FAILED(hr = stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(hr = GetHGlobalFromStream(stream.get(), &memory)))
        return failed(PngFailure::Encode, "cannot read the PNG back", hr);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
    if (!bytes)
        return PngResult{PngFailure::Encode, "cannot read the PNG back"};
    // The bytes are copied while the block is locked. The block itself goes away with the stream
    // when its wrapper releases it.
    out.assign(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return {};
}

} // namespace zelvane::platform
