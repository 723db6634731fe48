// Test fixture: a small picture, its mask and a request covering all of it.
#pragma once

#include <initializer_list>

#include "engine/image.h"
#include "engine/render_request.h"

struct RenderFixture {
    IMAGE picture;
    IMAGE mask;
    RenderRequest request{};

    // rows are given top to bottom as they read; row 0 of the mask is the first one listed.
    RenderFixture(int width, int height, std::initializer_list<int> coverage = {}) {
        picture.Create(width, height, 24);
        mask.Create(width, height, 8);
        mask.Fill(255);
        auto it = coverage.begin();
        for (int y = 0; y < height && it != coverage.end(); ++y)
            for (int x = 0; x < width && it != coverage.end(); ++x, ++it)
                *mask.Pixel(y, x) = uint8_t(*it);
        RenderRequest& r = request;
        r.image = &picture;
        r.mask = &mask;
        r.workX1 = r.updateX1 = width;
        r.workY1 = r.updateY1 = height;
        r.diagonal = 100;
        r.Length = 100;
        r.Height = 100;
        r.BevelPow = 100;
        r.opacity = 256;
        r.lightCount = 3;
    }
};
