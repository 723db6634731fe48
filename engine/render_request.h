// The request the render driver fills for one render. Plain data: a complete render copies it whole
// into the renderer as the previous request that the preview skip tests compare against.
#pragma once

#include <cstdint>

class IMAGE;

struct RenderRequest {
    int32_t preview;  // 1 for the editor's preview; only previews reuse earlier results
    IMAGE* image;     // 24-bit picture, shaded in place
    IMAGE* mask;      // 8-bit coverage of the object; the melt step writes into it
    IMAGE* texture;   // prepared texture image, or null
    IMAGE* environment;
    int32_t workX0, workY0, workX1, workY1;  // the rectangle around the object (ends exclusive)
    int32_t updateX0, updateY0, updateX1, updateY1;
    int32_t sizeMode;
    int32_t sizeValue;
    int32_t diagonal;  // reference diagonal D in pixels, at least 10
    int32_t Length, Height, Base, BevelPos, BevelPow, BevelRvs, Smooth;
    int32_t Through;
    int32_t ColorR, ColorG, ColorB;
    int32_t opacity;  // 256 = opaque material
    int32_t GammaR, GammaG, GammaB;
    int32_t Specular;
    int32_t Reflect;
    int32_t Solarization;
    int32_t textureChanged;
    int32_t TexLocate;  // 0 = centred on the object, else fixed to the picture
    int32_t TextureScale, TextureThv, TextureOffX, TextureOffY, TextureBend;
    int32_t TextureColor;
    int32_t TextureBump;
    int32_t TextureWight;
    int32_t TextureHue;
    int32_t TextureCroma, TextureLight;
    int32_t TextureContrast;
    int32_t environmentChanged;
    int32_t ForeGroundScale, ForeGroundThv, ForeGroundOffX, ForeGroundOffY;
    int32_t ForeGroundWight;
    int32_t ForeGroundHue;
    int32_t ForeGroundCroma, ForeGroundLight;
    int32_t ForeGroundContrast;
    int32_t lightCount;    // always 3
    int32_t intensity[4];  // ambient, Light1, Light2, unused
    int32_t angleH[4];     // degrees: unused, AngleH1, AngleH2, unused
    int32_t angleV[4];     // degrees: unused, AngleV1, AngleV2, unused
    int32_t shadowWeight;  // 0 when both shadow switches are off
    int32_t ShadowDif;
    int32_t ShadowDist;
    int32_t ShadowEnableMain;  // shadow of Light2
    int32_t ShadowEnableSub;   // shadow of Light1
};

// Style percentages reach the engine as trunc(v * 256 / 100), hues as trunc(v * 252 / 200).
constexpr int32_t Scale256(int32_t v) {
    return static_cast<int32_t>(int64_t(v) * 256 / 100);
}
constexpr int32_t ScaleHue(int32_t v) {
    return static_cast<int32_t>(int64_t(v) * 252 / 200);
}
