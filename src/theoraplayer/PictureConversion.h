// Conversion of a decoded Theora picture to the clip's frame format: the picture
// region only, as rows of red, green, blue and 255, top row first, no padding.
//
// Every colour space Theora defines (unspecified, Rec. 470M, Rec. 470BG) codes Y'CbCr
// with the same Rec. 601 matrix and studio-swing ranges; they differ only in primaries
// and gamma, which a player shows as they are. Depends on libtheora's types.
#pragma once

#include <theora/codec.h>

// The picture has the format, frame size and picture region of info (checked before);
// out holds info.pic_width * info.pic_height pixels of 4 bytes.
void ConvertPicture(const th_ycbcr_buffer picture, const th_info& info, unsigned char* out);
