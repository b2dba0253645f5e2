// The compressor's output pinned byte for byte: a hash of the data it makes of the
// codec's test pictures and of crops of the benchmark's pictures, at every effort,
// both rates, with and without the mip chain, on one thread and on up to 32. How
// fast the compressor works may change; what it writes may not.
//
// The pictures here are 32 x 32 (the layouts' 16 x 16), so that every setting runs
// in the test run's time under the sanitizers, whose build the checks run in, cut
// into short suites (below) that CTest runs side by side; the pins were taken from the compressor as it was before it was made faster. The
// benchmark's full-size pictures (1024 x 1024 and the 512 x 512 background) are
// pinned in bench_pvrtc_compress, which refuses to report a figure for data whose
// hash differs; they take minutes each under the sanitizers.
//
// A failure prints the row its table would need; a row changes only with a change
// of what the compressor is meant to write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "RoundTrip.h"
#include "TableSuites.h"
#include "ThreadCap.h"
#include "rivo/Compressor.h"
#include "rivo/PVRTC.h"

using roundtrip::Picture;

namespace {

// One row of a picture table. The rows of each picture cover both rates, efforts 0 to 4, and the
// mip chain both off and on, so each picture has twenty rows. Rows whose settings give the same
// output carry the same hash, as the flat picture does at 4 bpp for every effort. The tables are
// static arrays, so a row outlives the test bodies that hold a reference to it.
struct Pin {
    // The name that MakePinnedPicture resolves. A plain kind name gives that kind at 32 x 32. The
    // same name with "_crop" gives a crop of the 1024 x 1024 picture, and "background_crop" reads
    // the background bitmap. It is also the second half of the suite name, so each picture's rows
    // fall into one suite.
    const char* picture;
    // Passed to roundtrip::Compress unchanged; the tables hold only 4 and 2.
    int bpp;
    // Passed on as is; each rate has rows for efforts 0 to 4.
    int effort;
    // Chooses whether roundtrip::Compress writes the mip chain. It also adds "MipChain" to the
    // test name, so two rows that differ only in this flag still get distinct names.
    bool mipChain;
    // The expected roundtrip::DataHash of the compressed bytes. On a mismatch, HashText prints the
    // hash that was computed, in the same literal form as this field.
    uint64_t hash;
};

// The quality tests' pictures at 32 x 32.
// clang-format off
const Pin kTestPictures[] = {
    {"flat", 4, 0, false, 0x261911D9E59D5E25ull},
    {"flat", 4, 0, true, 0x1788F6EB517EC7A5ull},
    {"flat", 4, 1, false, 0x261911D9E59D5E25ull},
    {"flat", 4, 1, true, 0x1788F6EB517EC7A5ull},
    {"flat", 4, 2, false, 0x261911D9E59D5E25ull},
    {"flat", 4, 2, true, 0x1788F6EB517EC7A5ull},
    {"flat", 4, 3, false, 0x261911D9E59D5E25ull},
    {"flat", 4, 3, true, 0x1788F6EB517EC7A5ull},
    {"flat", 4, 4, false, 0x261911D9E59D5E25ull},
    {"flat", 4, 4, true, 0x1788F6EB517EC7A5ull},
    {"flat", 2, 0, false, 0x91C50FB6225D04A5ull},
    {"flat", 2, 0, true, 0x9238645D0CA2E1C5ull},
    {"flat", 2, 1, false, 0x91C50FB6225D04A5ull},
    {"flat", 2, 1, true, 0x9238645D0CA2E1C5ull},
    {"flat", 2, 2, false, 0x8BDFFFA58D86BFA5ull},
    {"flat", 2, 2, true, 0xCF3E6D4725877705ull},
    {"flat", 2, 3, false, 0x8BDFFFA58D86BFA5ull},
    {"flat", 2, 3, true, 0xCF3E6D4725877705ull},
    {"flat", 2, 4, false, 0x8BDFFFA58D86BFA5ull},
    {"flat", 2, 4, true, 0xCF3E6D4725877705ull},
    {"gradient", 4, 0, false, 0x41C5FC19985010A5ull},
    {"gradient", 4, 0, true, 0xD5F20B9CB1175593ull},
    {"gradient", 4, 1, false, 0xCB1D444F8CBE7835ull},
    {"gradient", 4, 1, true, 0x4B1B7378AFCDFF64ull},
    {"gradient", 4, 2, false, 0xBC0C3E6BC5F6C905ull},
    {"gradient", 4, 2, true, 0x8FFA00E9895B57F0ull},
    {"gradient", 4, 3, false, 0xAE1C3B4BAB6BEB3Dull},
    {"gradient", 4, 3, true, 0x292FE27CD06B6AFFull},
    {"gradient", 4, 4, false, 0x31D831142ADF6045ull},
    {"gradient", 4, 4, true, 0xC8972A8F44A2797Aull},
    {"gradient", 2, 0, false, 0xA3979A8968F3E815ull},
    {"gradient", 2, 0, true, 0x8FFF360298324033ull},
    {"gradient", 2, 1, false, 0xB160CE43097F6C35ull},
    {"gradient", 2, 1, true, 0xBA5165F5729990C9ull},
    {"gradient", 2, 2, false, 0x6BA1BDC620198725ull},
    {"gradient", 2, 2, true, 0x0CB19B63FAC7F2D2ull},
    {"gradient", 2, 3, false, 0x87E3FD5F361B3B65ull},
    {"gradient", 2, 3, true, 0x0FA373149DF0B442ull},
    {"gradient", 2, 4, false, 0x9F22F175B7C00035ull},
    {"gradient", 2, 4, true, 0x1A23B9CF14E002D2ull},
    {"radial", 4, 0, false, 0x8003CF5C7179644Dull},
    {"radial", 4, 0, true, 0x49AA9E29D28278EAull},
    {"radial", 4, 1, false, 0x6EB92BC60ACB11DBull},
    {"radial", 4, 1, true, 0xF612F4C3C142C791ull},
    {"radial", 4, 2, false, 0x72409074067E3222ull},
    {"radial", 4, 2, true, 0xABA18719BADD3570ull},
    {"radial", 4, 3, false, 0x8651E61D69B8CC36ull},
    {"radial", 4, 3, true, 0xF30BA85F7A0D69DAull},
    {"radial", 4, 4, false, 0xF37F89AA57A28091ull},
    {"radial", 4, 4, true, 0x11B7A2FCF8DA64E0ull},
    {"radial", 2, 0, false, 0xE46047CB943D9E76ull},
    {"radial", 2, 0, true, 0xF28724AA8C28E750ull},
    {"radial", 2, 1, false, 0xBFE5F8F5741A5D9Dull},
    {"radial", 2, 1, true, 0x1790ACC6ECF0B165ull},
    {"radial", 2, 2, false, 0x79167F546C2D1FEEull},
    {"radial", 2, 2, true, 0xB6D380BE3D239DB6ull},
    {"radial", 2, 3, false, 0xFCB28EAC44A19DA7ull},
    {"radial", 2, 3, true, 0xAB799BF8DC8A6282ull},
    {"radial", 2, 4, false, 0x73CA17607200416Full},
    {"radial", 2, 4, true, 0x254551A15456EFA9ull},
    {"shapes", 4, 0, false, 0xD3788B814529B5F3ull},
    {"shapes", 4, 0, true, 0xDB9F92A2541CCD4Full},
    {"shapes", 4, 1, false, 0x2A809C91F69B40B4ull},
    {"shapes", 4, 1, true, 0xC5152EECF6074458ull},
    {"shapes", 4, 2, false, 0x641B3A7530E2AA96ull},
    {"shapes", 4, 2, true, 0x28DE5BAEFCC54984ull},
    {"shapes", 4, 3, false, 0x85FC998754B9AC1Aull},
    {"shapes", 4, 3, true, 0x442E651481A78F61ull},
    {"shapes", 4, 4, false, 0x93367D2DE5936EC0ull},
    {"shapes", 4, 4, true, 0x258E7D001A52372Eull},
    {"shapes", 2, 0, false, 0xC7BD04CE38764A48ull},
    {"shapes", 2, 0, true, 0xA586B35B7D9C156Eull},
    {"shapes", 2, 1, false, 0x579EF6EC488BB0B6ull},
    {"shapes", 2, 1, true, 0x0EA47AAB8794FBB5ull},
    {"shapes", 2, 2, false, 0xAB30ACDEA7DB2BC6ull},
    {"shapes", 2, 2, true, 0x6B015CAD10ADADD8ull},
    {"shapes", 2, 3, false, 0x339699DC1B08B996ull},
    {"shapes", 2, 3, true, 0x74F35A3452C3C38Dull},
    {"shapes", 2, 4, false, 0xBED72CCFDF48C4C6ull},
    {"shapes", 2, 4, true, 0xDB97636219B861AEull},
    {"noise", 4, 0, false, 0x5BB2F64E4F3B5B81ull},
    {"noise", 4, 0, true, 0x5DA525F75A6EFA94ull},
    {"noise", 4, 1, false, 0xD8FAB4F05E9458B6ull},
    {"noise", 4, 1, true, 0x2C578575C521F485ull},
    {"noise", 4, 2, false, 0x6D1B1667F5BF9AB8ull},
    {"noise", 4, 2, true, 0x19B5FEB4E24498A6ull},
    {"noise", 4, 3, false, 0x117985DB30F555F5ull},
    {"noise", 4, 3, true, 0x7286868A331501B8ull},
    {"noise", 4, 4, false, 0x295FF9AD028F527Full},
    {"noise", 4, 4, true, 0x3D0861A480956C7Dull},
    {"noise", 2, 0, false, 0xA7D49918D303B872ull},
    {"noise", 2, 0, true, 0x1B00B8B6C2E321E5ull},
    {"noise", 2, 1, false, 0xC0E83031E6BADFDFull},
    {"noise", 2, 1, true, 0xB0949D8971D39205ull},
    {"noise", 2, 2, false, 0x76581529DF4DB360ull},
    {"noise", 2, 2, true, 0x25BA5DBFEF6EB090ull},
    {"noise", 2, 3, false, 0x26B210CDF0E661CEull},
    {"noise", 2, 3, true, 0x06374A1D579A273Aull},
    {"noise", 2, 4, false, 0x668EF04575164E9Cull},
    {"noise", 2, 4, true, 0xBB0A4A6182E3A01Aull},
    {"cutout", 4, 0, false, 0xEC79CACD1DCC3B2Bull},
    {"cutout", 4, 0, true, 0x4ABFCBBF14DA3CE3ull},
    {"cutout", 4, 1, false, 0x89400BF1BB28BCBAull},
    {"cutout", 4, 1, true, 0xC813F73A283A066Eull},
    {"cutout", 4, 2, false, 0xA617BAC4290A86F1ull},
    {"cutout", 4, 2, true, 0xB5E741CDCFA757B7ull},
    {"cutout", 4, 3, false, 0xCFEC373BEF1F99E5ull},
    {"cutout", 4, 3, true, 0x395136C4C3BF927Aull},
    {"cutout", 4, 4, false, 0x85FF629E4AD8E163ull},
    {"cutout", 4, 4, true, 0x11F5DEB0E87C28D2ull},
    {"cutout", 2, 0, false, 0x24E202F41E6C968Aull},
    {"cutout", 2, 0, true, 0x4456D474D54B9BA0ull},
    {"cutout", 2, 1, false, 0xC111C82B41858BCEull},
    {"cutout", 2, 1, true, 0x7D8C56F495CECB1Bull},
    {"cutout", 2, 2, false, 0x44A6F453A2830FF5ull},
    {"cutout", 2, 2, true, 0x2EEA1510A5D76627ull},
    {"cutout", 2, 3, false, 0xFA11DD2734A8A0E1ull},
    {"cutout", 2, 3, true, 0x887CBBAA167DABFCull},
    {"cutout", 2, 4, false, 0x9CEE95A05032862Full},
    {"cutout", 2, 4, true, 0xF49A0E48FF475AC6ull},
    {"alpha_ramp", 4, 0, false, 0x38F2668AAEFBE4CEull},
    {"alpha_ramp", 4, 0, true, 0xB22A291247B2F62Aull},
    {"alpha_ramp", 4, 1, false, 0x9641355ABF084EFEull},
    {"alpha_ramp", 4, 1, true, 0x7D29F43550748914ull},
    {"alpha_ramp", 4, 2, false, 0xECBF971DA1AB18B0ull},
    {"alpha_ramp", 4, 2, true, 0x1A3A06A40AEB0215ull},
    {"alpha_ramp", 4, 3, false, 0xF28C6BF9874A1DB2ull},
    {"alpha_ramp", 4, 3, true, 0x5112A7C02202E453ull},
    {"alpha_ramp", 4, 4, false, 0x562F8E5608E1734Aull},
    {"alpha_ramp", 4, 4, true, 0x2382A587AB5D40C2ull},
    {"alpha_ramp", 2, 0, false, 0xC0033DE63720DFD2ull},
    {"alpha_ramp", 2, 0, true, 0x65B07D535A6FB876ull},
    {"alpha_ramp", 2, 1, false, 0x4A1E57E3BFEC687Eull},
    {"alpha_ramp", 2, 1, true, 0x537C952E289445EBull},
    {"alpha_ramp", 2, 2, false, 0x9F7D91B1B3BED155ull},
    {"alpha_ramp", 2, 2, true, 0xD9401CEF00893C70ull},
    {"alpha_ramp", 2, 3, false, 0x68466407932D6F0Dull},
    {"alpha_ramp", 2, 3, true, 0xB6AFC72B46AAE05Dull},
    {"alpha_ramp", 2, 4, false, 0xDD69EC3C7590F613ull},
    {"alpha_ramp", 2, 4, true, 0x766600C5C9B01B25ull},
};

// 32 x 32 crops of the benchmark's pictures: the 1024 x 1024 ones from (448, 256),
// where shapes, star and band have edges, and the bottom centre of the background.
const Pin kBenchmarkCrops[] = {
    {"flat_crop", 4, 0, false, 0x261911D9E59D5E25ull},
    {"flat_crop", 4, 0, true, 0x1788F6EB517EC7A5ull},
    {"flat_crop", 4, 1, false, 0x261911D9E59D5E25ull},
    {"flat_crop", 4, 1, true, 0x1788F6EB517EC7A5ull},
    {"flat_crop", 4, 2, false, 0x261911D9E59D5E25ull},
    {"flat_crop", 4, 2, true, 0x1788F6EB517EC7A5ull},
    {"flat_crop", 4, 3, false, 0x261911D9E59D5E25ull},
    {"flat_crop", 4, 3, true, 0x1788F6EB517EC7A5ull},
    {"flat_crop", 4, 4, false, 0x261911D9E59D5E25ull},
    {"flat_crop", 4, 4, true, 0x1788F6EB517EC7A5ull},
    {"flat_crop", 2, 0, false, 0x91C50FB6225D04A5ull},
    {"flat_crop", 2, 0, true, 0x9238645D0CA2E1C5ull},
    {"flat_crop", 2, 1, false, 0x91C50FB6225D04A5ull},
    {"flat_crop", 2, 1, true, 0x9238645D0CA2E1C5ull},
    {"flat_crop", 2, 2, false, 0x8BDFFFA58D86BFA5ull},
    {"flat_crop", 2, 2, true, 0xCF3E6D4725877705ull},
    {"flat_crop", 2, 3, false, 0x8BDFFFA58D86BFA5ull},
    {"flat_crop", 2, 3, true, 0xCF3E6D4725877705ull},
    {"flat_crop", 2, 4, false, 0x8BDFFFA58D86BFA5ull},
    {"flat_crop", 2, 4, true, 0xCF3E6D4725877705ull},
    {"gradient_crop", 4, 0, false, 0xAB272845C925323Dull},
    {"gradient_crop", 4, 0, true, 0x61DC36E29FB9F751ull},
    {"gradient_crop", 4, 1, false, 0x6F917ED72ED5E885ull},
    {"gradient_crop", 4, 1, true, 0x619DBE53F5C3F0C5ull},
    {"gradient_crop", 4, 2, false, 0xE8AC275B6B3F88DDull},
    {"gradient_crop", 4, 2, true, 0x803890E5A3DD05CBull},
    {"gradient_crop", 4, 3, false, 0x324AE7C19D7040B5ull},
    {"gradient_crop", 4, 3, true, 0x7178EE2CB12F0E73ull},
    {"gradient_crop", 4, 4, false, 0x4757CB460A5AD535ull},
    {"gradient_crop", 4, 4, true, 0x24C6EFB686B90B94ull},
    {"gradient_crop", 2, 0, false, 0xC5B385DF426E0775ull},
    {"gradient_crop", 2, 0, true, 0x8A3BFAE1B8CEA404ull},
    {"gradient_crop", 2, 1, false, 0xC5B385DF426E0775ull},
    {"gradient_crop", 2, 1, true, 0x99A6A817654B8435ull},
    {"gradient_crop", 2, 2, false, 0x1A15E2FA60380F25ull},
    {"gradient_crop", 2, 2, true, 0x481FD415FBB675C7ull},
    {"gradient_crop", 2, 3, false, 0x307D6D8BAD6F7F65ull},
    {"gradient_crop", 2, 3, true, 0xD1179C5144608998ull},
    {"gradient_crop", 2, 4, false, 0xEE239F6348E6A875ull},
    {"gradient_crop", 2, 4, true, 0x956BA7884BD25598ull},
    {"radial_crop", 4, 0, false, 0x975F22480306FF9Eull},
    {"radial_crop", 4, 0, true, 0xCDA00E7541F09D12ull},
    {"radial_crop", 4, 1, false, 0xF74DC820DBDF9130ull},
    {"radial_crop", 4, 1, true, 0x437345F80EFAB683ull},
    {"radial_crop", 4, 2, false, 0x0C74C57A5A16DDD6ull},
    {"radial_crop", 4, 2, true, 0xD21D3034C30D60B5ull},
    {"radial_crop", 4, 3, false, 0xB4813729AF8F38F9ull},
    {"radial_crop", 4, 3, true, 0x6DED0ACA8089EA5Eull},
    {"radial_crop", 4, 4, false, 0x7CE3D9663CD2D4D1ull},
    {"radial_crop", 4, 4, true, 0x242FA5841ADDDA9Eull},
    {"radial_crop", 2, 0, false, 0x61B1C73C55DDD9DBull},
    {"radial_crop", 2, 0, true, 0x28716BA24775A07Cull},
    {"radial_crop", 2, 1, false, 0xCFEF81BC591A3893ull},
    {"radial_crop", 2, 1, true, 0xD0BCA9D43DD82D48ull},
    {"radial_crop", 2, 2, false, 0x9A87EBAF5D89EE82ull},
    {"radial_crop", 2, 2, true, 0x0D26196BC6180DC9ull},
    {"radial_crop", 2, 3, false, 0xECB0CD16DD4673F9ull},
    {"radial_crop", 2, 3, true, 0xE99FFE8834DF5F12ull},
    {"radial_crop", 2, 4, false, 0x72190FA7BFEAB391ull},
    {"radial_crop", 2, 4, true, 0xEEF35D90C8E59793ull},
    {"shapes_crop", 4, 0, false, 0x779E4059F252BDCCull},
    {"shapes_crop", 4, 0, true, 0xE9F3D70F306889A4ull},
    {"shapes_crop", 4, 1, false, 0xEB42908235E41B4Cull},
    {"shapes_crop", 4, 1, true, 0xBE0920714777304Aull},
    {"shapes_crop", 4, 2, false, 0x68BF4B26BDE9DB81ull},
    {"shapes_crop", 4, 2, true, 0xEA797C79F282B274ull},
    {"shapes_crop", 4, 3, false, 0x9D031D38BE6359C6ull},
    {"shapes_crop", 4, 3, true, 0xDEABBBBA36FE40E7ull},
    {"shapes_crop", 4, 4, false, 0x3415A5B57138BB98ull},
    {"shapes_crop", 4, 4, true, 0xF3F48A596E95C308ull},
    {"shapes_crop", 2, 0, false, 0x8B660D7F45940B26ull},
    {"shapes_crop", 2, 0, true, 0x2BA7F83B6333A542ull},
    {"shapes_crop", 2, 1, false, 0x1C991F457D5497A4ull},
    {"shapes_crop", 2, 1, true, 0xDCD858FBC06599FCull},
    {"shapes_crop", 2, 2, false, 0x2E0BDC2749C1CF58ull},
    {"shapes_crop", 2, 2, true, 0xCA25B7EA8E2E6C1Eull},
    {"shapes_crop", 2, 3, false, 0xC802840901DB9E13ull},
    {"shapes_crop", 2, 3, true, 0x747BEB07C459562Aull},
    {"shapes_crop", 2, 4, false, 0x75FC8DB0A6E84FE4ull},
    {"shapes_crop", 2, 4, true, 0x2981ABBF55C59C7Aull},
    {"noise_crop", 4, 0, false, 0x6385F0659F3CB2A4ull},
    {"noise_crop", 4, 0, true, 0xE0160E7A7B038EE8ull},
    {"noise_crop", 4, 1, false, 0x62A15AD6B9429BA2ull},
    {"noise_crop", 4, 1, true, 0x88D88A9F3E0B068Full},
    {"noise_crop", 4, 2, false, 0x6CD87D5540CD5F9Full},
    {"noise_crop", 4, 2, true, 0x03616C3712A682D5ull},
    {"noise_crop", 4, 3, false, 0x0DC6DBE622B16277ull},
    {"noise_crop", 4, 3, true, 0x302CFC56D2B2562Aull},
    {"noise_crop", 4, 4, false, 0x24E01AA1A8966448ull},
    {"noise_crop", 4, 4, true, 0x2D7169D2EE8A15DDull},
    {"noise_crop", 2, 0, false, 0xE4BABC03C84BD917ull},
    {"noise_crop", 2, 0, true, 0x27A5856B77348D5Eull},
    {"noise_crop", 2, 1, false, 0x95D6F8FA2F297034ull},
    {"noise_crop", 2, 1, true, 0x4822D19FC9E12BFAull},
    {"noise_crop", 2, 2, false, 0xC7DB71D5228DF4B7ull},
    {"noise_crop", 2, 2, true, 0x510C02845C1EC49Eull},
    {"noise_crop", 2, 3, false, 0x6ABAEE54F9686956ull},
    {"noise_crop", 2, 3, true, 0xA7CC12FC02EDB69Aull},
    {"noise_crop", 2, 4, false, 0xB58511D55A723BD4ull},
    {"noise_crop", 2, 4, true, 0xA9364C9FA86DAAE1ull},
    {"cutout_crop", 4, 0, false, 0x96E8D8DF364FE59Full},
    {"cutout_crop", 4, 0, true, 0x8003824B8AD087E3ull},
    {"cutout_crop", 4, 1, false, 0x283954465CA86C01ull},
    {"cutout_crop", 4, 1, true, 0xE54986D49A263CBEull},
    {"cutout_crop", 4, 2, false, 0xC34E05A3B2FF2340ull},
    {"cutout_crop", 4, 2, true, 0x4FDA360A05A636F6ull},
    {"cutout_crop", 4, 3, false, 0x53633CEA0675335Dull},
    {"cutout_crop", 4, 3, true, 0x94B91542710EA79Cull},
    {"cutout_crop", 4, 4, false, 0xBB7B35F72437679Eull},
    {"cutout_crop", 4, 4, true, 0x9B57AD2A10F7E44Dull},
    {"cutout_crop", 2, 0, false, 0xDF7041CAA97ECD90ull},
    {"cutout_crop", 2, 0, true, 0xBC1E39245EE00561ull},
    {"cutout_crop", 2, 1, false, 0x032B63B9019D93C2ull},
    {"cutout_crop", 2, 1, true, 0xB77E7B580E5B524Full},
    {"cutout_crop", 2, 2, false, 0x4DFB0868BD2CDAD8ull},
    {"cutout_crop", 2, 2, true, 0x04F18D58677889B2ull},
    {"cutout_crop", 2, 3, false, 0x3AEC9FD6E33CA3B2ull},
    {"cutout_crop", 2, 3, true, 0xECF2CE09B2C3266Full},
    {"cutout_crop", 2, 4, false, 0x238856A23A3FEE76ull},
    {"cutout_crop", 2, 4, true, 0x0708C1AE2EF8F6A2ull},
    {"alpha_ramp_crop", 4, 0, false, 0x808DB835587E475Bull},
    {"alpha_ramp_crop", 4, 0, true, 0x4501CC303CCF8B05ull},
    {"alpha_ramp_crop", 4, 1, false, 0xA716E7EE64AF6123ull},
    {"alpha_ramp_crop", 4, 1, true, 0x2D591F2BF41A0C11ull},
    {"alpha_ramp_crop", 4, 2, false, 0x115E992220878AB0ull},
    {"alpha_ramp_crop", 4, 2, true, 0xE8954CA5D459F6CBull},
    {"alpha_ramp_crop", 4, 3, false, 0xB714DD47FF61466Cull},
    {"alpha_ramp_crop", 4, 3, true, 0x2043C5593435B07Eull},
    {"alpha_ramp_crop", 4, 4, false, 0x204799CF713C127Cull},
    {"alpha_ramp_crop", 4, 4, true, 0x3DFD8851BE6928A5ull},
    {"alpha_ramp_crop", 2, 0, false, 0x8FF738FF85686AD3ull},
    {"alpha_ramp_crop", 2, 0, true, 0x710BE02B05F94877ull},
    {"alpha_ramp_crop", 2, 1, false, 0x8D5FF6F9628BA59Aull},
    {"alpha_ramp_crop", 2, 1, true, 0xFB234757E0C24EFEull},
    {"alpha_ramp_crop", 2, 2, false, 0xE68E99A2E2B93499ull},
    {"alpha_ramp_crop", 2, 2, true, 0x535235699DFF2FBDull},
    {"alpha_ramp_crop", 2, 3, false, 0x5BA9A4761970CD0Aull},
    {"alpha_ramp_crop", 2, 3, true, 0xEF2140FECBDB43E0ull},
    {"alpha_ramp_crop", 2, 4, false, 0x70E123189B7EB194ull},
    {"alpha_ramp_crop", 2, 4, true, 0x41A2DAEFF6021359ull},
    {"background_crop", 4, 0, false, 0x3FC1A4D74AB0D4CDull},
    {"background_crop", 4, 0, true, 0x8A7AD6A0112ED352ull},
    {"background_crop", 4, 1, false, 0x792045E006291CC5ull},
    {"background_crop", 4, 1, true, 0x95C901C4F30778A4ull},
    {"background_crop", 4, 2, false, 0xB649CA322CA9E321ull},
    {"background_crop", 4, 2, true, 0x2864CE6B32E24B1Cull},
    {"background_crop", 4, 3, false, 0x546670CEB05D958Aull},
    {"background_crop", 4, 3, true, 0x401DA2B14BF5A3F1ull},
    {"background_crop", 4, 4, false, 0x546670CEB05D958Aull},
    {"background_crop", 4, 4, true, 0xFE6764BEBF1AE95Dull},
    {"background_crop", 2, 0, false, 0x42ACCB831EC67C0Cull},
    {"background_crop", 2, 0, true, 0xD628A798F51D7B04ull},
    {"background_crop", 2, 1, false, 0xC128A3353018F45Cull},
    {"background_crop", 2, 1, true, 0xD1FD9D5485266D99ull},
    {"background_crop", 2, 2, false, 0x710B1FD2DE4F1840ull},
    {"background_crop", 2, 2, true, 0x41DD8A7532AA5661ull},
    {"background_crop", 2, 3, false, 0xDAFD2BDD97264A8Bull},
    {"background_crop", 2, 3, true, 0xE4F761D1B6115613ull},
    {"background_crop", 2, 4, false, 0x7913F76DD30EE2ABull},
    {"background_crop", 2, 4, true, 0x30F8474E3010A5ABull},
};
// clang-format on

// The one- and two-channel layouts and the variant's four channels, through
// CompressTexture (the codec's entry point knows neither).
struct LayoutPin {
    // 1, 2 or 4. It is passed to CompressTexture both as the channel count and as a flag that is 1
    // only for four channels.
    int channels;
    // 0 or 1. In the table, four channels appear only with the variant, because the picture tables
    // already cover four channels without it.
    int variant;
    // Sizes the buffer through the last argument of PVRTCDataSize (0 at 4 bpp, 1 otherwise) and is
    // also passed to CompressTexture.
    int bpp;
    // Converted to uint32_t and passed as CompressTexture's effort argument.
    int effort;
    // Hash of the whole output buffer, in the same form as Pin::hash.
    uint64_t hash;
};

// clang-format off
const LayoutPin kLayouts[] = {
    {4, 1, 4, 0, 0x34D47B56CB2198ECull},
    {4, 1, 4, 1, 0xCEF72EAA6271756Dull},
    {4, 1, 4, 2, 0x964B10C2EC25AF25ull},
    {4, 1, 4, 3, 0xEE00979FABE20007ull},
    {4, 1, 4, 4, 0xE0B8594D3DBA77DFull},
    {4, 1, 2, 0, 0x754AA417C785B274ull},
    {4, 1, 2, 1, 0x678A6385B887B1AAull},
    {4, 1, 2, 2, 0x65917FA71839775Eull},
    {4, 1, 2, 3, 0x65917FA71839775Eull},
    {4, 1, 2, 4, 0x65917FA71839775Eull},
    {1, 0, 4, 0, 0x3A3909E6C6555CF6ull},
    {1, 0, 4, 1, 0x3A3909E6C6555CF6ull},
    {1, 0, 4, 2, 0x27EEF112654BB320ull},
    {1, 0, 4, 3, 0x18035A22B0FC0654ull},
    {1, 0, 4, 4, 0x9844A2B1F484AE60ull},
    {1, 0, 2, 0, 0x2632514431CF9D18ull},
    {1, 0, 2, 1, 0x2632514431CF9D18ull},
    {1, 0, 2, 2, 0xFF553E0EDC8FDC70ull},
    {1, 0, 2, 3, 0x817609FB842B8EB4ull},
    {1, 0, 2, 4, 0x9C1AD9EB70FC2410ull},
    {1, 1, 4, 0, 0xBB2269D3EE863A73ull},
    {1, 1, 4, 1, 0x941411443311FF76ull},
    {1, 1, 4, 2, 0xDB599ADCF5329B6Dull},
    {1, 1, 4, 3, 0xC89272EE9E420AD7ull},
    {1, 1, 4, 4, 0xFDC27ED055BF3CCCull},
    {1, 1, 2, 0, 0x40194B52914A8D70ull},
    {1, 1, 2, 1, 0x5111FF95C10AE1D3ull},
    {1, 1, 2, 2, 0x614CA73E05A56256ull},
    {1, 1, 2, 3, 0x9A8BCAA31E788206ull},
    {1, 1, 2, 4, 0xCF499A9E082F27E6ull},
    {2, 0, 4, 0, 0x294781143439B686ull},
    {2, 0, 4, 1, 0x4D9F9164CF708F59ull},
    {2, 0, 4, 2, 0xAEFE9314AA01EE38ull},
    {2, 0, 4, 3, 0xD30706EBE71F440Bull},
    {2, 0, 4, 4, 0xD30706EBE71F440Bull},
    {2, 0, 2, 0, 0xB44277979B33863Cull},
    {2, 0, 2, 1, 0x9C6901A7572859F5ull},
    {2, 0, 2, 2, 0x4BD89C52AE34A8B9ull},
    {2, 0, 2, 3, 0x5F2DE1B673937CB4ull},
    {2, 0, 2, 4, 0x5F2DE1B673937CB4ull},
    {2, 1, 4, 0, 0x9EC5F2AA84626A55ull},
    {2, 1, 4, 1, 0x74E9CF8FFA8CEDC1ull},
    {2, 1, 4, 2, 0xC1776D7E624064B4ull},
    {2, 1, 4, 3, 0x5C0CF797A8DFFA91ull},
    {2, 1, 4, 4, 0xCAAB2FF1DEC7D168ull},
    {2, 1, 2, 0, 0xFB0F8645FE1F0AFAull},
    {2, 1, 2, 1, 0x78114A412641AD73ull},
    {2, 1, 2, 2, 0xD7FAA0924D22F711ull},
    {2, 1, 2, 3, 0xD7FAA0924D22F711ull},
    {2, 1, 2, 4, 0xD7FAA0924D22F711ull},
};
// clang-format on

const int kThreadCaps[] = {1, 32};
// Side of every picture and crop in the two Pin tables. A crop taken at (448, 256) from the 1024 x
// 1024 pictures stays inside them, since 448 + 32 and 256 + 32 are both at most 1024.
const int kPictureSide = 32;
// Every layout row compresses the same CutOut picture at this side. It is made fresh on each call
// to ExpectPinned rather than cached.
const int kLayoutSide = 16;

// Resolves a table name to its picture. A name that matches nothing records a failure and returns
// a default-constructed Picture, so the hash check that follows fails as well instead of crashing.
Picture MakePinnedPicture(const std::string& name) {
    Picture picture;
    // The background is not one of the generated kinds, so its name is handled before the loop
    // over kinds and read from a bitmap file.
    if (name == "background_crop") {
        // When the variable is unset, the path is taken relative to the working directory through
        // ".", so the test then depends on where it is started from.
        const char* root = std::getenv("ENGINE_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/tests/rivo/data/background_512.bmp";
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void. A file that cannot be read records a failure, and the picture is returned
        // in whatever state the loader left it.
        EXPECT_TRUE(roundtrip::LoadBackgroundCrop(path, kPictureSide, &picture))
            << "cannot read " << path << " (ENGINE_SOURCE_DIR names the source tree)";
        return picture;
    }
    // Each kind is tested against both its plain name and its "_crop" name. The comparisons are
    // exact, so one kind's name that is a prefix of another's cannot match by mistake.
    for (roundtrip::Kind kind : roundtrip::AllKinds()) {
        // Built once per kind so that both comparisons use the same string.
        const std::string kindName = roundtrip::KindName(kind);
        // A plain name gives the generated picture directly at the 32 x 32 side.
        if (name == kindName) {
            return roundtrip::MakePicture(kind, kPictureSide);
        }
        // Crop names come from the full 1024 x 1024 picture, so the crop shows that picture's
        // features at their full-size scale rather than a scaled-down version.
        if (name == kindName + "_crop") {
            // The crop is 32 x 32 with its top-left corner at (448, 256). The same corner is used
            // for every kind.
            return roundtrip::Crop(roundtrip::MakePicture(kind, 1024), 448, 256, kPictureSide,
                                   kPictureSide);
        }
    }
    // Reached only when no kind name matched and the name is not the background.
    ADD_FAILURE() << "no picture " << name;
    return picture;
}

// A suite's rows share their picture, made once in the suite's process.
const Picture& PinnedPicture(const std::string& name) {
    // Caches pictures by name for the life of the process, so all rows and both thread caps of one
    // picture share a single build. References into a std::map stay valid across later insertions,
    // so returned references remain usable.
    static std::map<std::string, Picture> made;
    // A lookup first, so that a picture is only made on the first request for its name.
    auto found = made.find(name);
    if (found == made.end()) {
        // Made and inserted only on a miss. A failed make is cached too, so each later row of that
        // picture sees the same empty or partial picture.
        found = made.emplace(name, MakePinnedPicture(name)).first;
    }
    // Returns a reference into the cache rather than a copy, so rows do not copy the picture.
    return found->second;
}

// Formats a hash the way the tables write it: "0x", sixteen upper-case hex digits with leading
// zeros, then "ull". For example, 0x1F becomes 0x000000000000001Full.
std::string HashText(uint64_t hash) {
    // The longest result is 21 characters plus the terminator, so 24 bytes leaves room.
    char text[24];
    // The cast matches the %llX conversion on any platform where uint64_t is not unsigned long
    // long.
    std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(hash));
    return text;
}

// Checks one picture row under one thread cap. Both caps in kThreadCaps expect the same hash, so
// compressing on one thread and on up to 32 must produce identical bytes.
void ExpectPinned(const Pin& pin, int cap) {
    // Fetched from the cache before the cap is set, so building the picture does not happen inside
    // the capped section.
    const Picture& picture = PinnedPicture(pin.picture);
    // Created from the cap before the compression runs, so that the compression happens under that
    // cap.
    ThreadCap threads(cap);
    // The whole compressed output is reduced to a single 64-bit value. Any difference in any byte
    // is expected to change the hash.
    const uint64_t hash =
        roundtrip::DataHash(roundtrip::Compress(picture, pin.bpp, pin.effort, pin.mipChain));
    // On a mismatch, the message names the cap and prints a complete table row holding the new
    // hash, ready to paste into the table.
    EXPECT_EQ(hash, pin.hash) << "thread cap " << cap << ", pinned as\n    {\"" << pin.picture
                              << "\", " << pin.bpp << ", " << pin.effort << ", "
                              << (pin.mipChain ? "true" : "false") << ", " << HashText(hash)
                              << "},";
}

// Checks one layout row. These layouts go through CompressTexture directly instead of
// roundtrip::Compress, and the output buffer is sized here.
void ExpectPinned(const LayoutPin& pin, int cap) {
    // A local copy rather than a cached picture; at 16 x 16 it is cheap to rebuild for each test.
    const Picture picture = roundtrip::MakePicture(roundtrip::Kind::CutOut, kLayoutSide);
    // Set after the picture is built and before compression, as in the picture rows.
    ThreadCap threads(cap);
    // Sized by PVRTCDataSize for the 16 x 16 picture, with the last argument 0 at 4 bpp and 1 at 2
    // bpp.
    std::vector<uint8_t> data(
        size_t(PVRTCDataSize(kLayoutSide, kLayoutSide, 0, pin.bpp == 4 ? 0 : 1)));
    // A non-zero return stops this test before the hash, so a failed call is reported as such and
    // not as a hash mismatch. The four-channel flag is 1 only when pin.channels is 4.
    ASSERT_EQ(CompressTexture(picture.rgba.data(), 1, kLayoutSide, kLayoutSide, 0, data.data(),
                              uint32_t(pin.effort), 0, 0, pin.channels == 4 ? 1 : 0, pin.channels,
                              pin.bpp, pin.variant, 0, 0, 0, nullptr),
              0);
    // Hashes the whole buffer that PVRTCDataSize sized.
    const uint64_t hash = roundtrip::DataHash(data);
    // Prints the new row in LayoutPin order (channels, variant, bpp, effort, hash) so it can
    // replace the old one.
    EXPECT_EQ(hash, pin.hash) << "thread cap " << cap << ", pinned as\n    {" << pin.channels
                              << ", " << pin.variant << ", " << pin.bpp << ", " << pin.effort
                              << ", " << HashText(hash) << "},";
}

// Builds the name part for the settings. For example, Settings(2, 3, 32) gives
// "Bpp2Effort3Threads32". Digits only, so the result is a valid gtest name part.
std::string Settings(int bpp, int effort, int cap) {
    return "Bpp" + std::to_string(bpp) + "Effort" + std::to_string(effort) + "Threads" +
           std::to_string(cap);
}

// Every row at every thread cap is a test. A suite (a CTest entry, a process of its
// own) is one picture's rows. The layouts' rows differ far more in cost: their
// variant layouts at the higher efforts take the longest, up to half a minute each
// under the sanitizers, so there every row at every cap is a suite of its own.
void RegisterPictureTable(const char* table, const Pin* pins, size_t count) {
    // Registers each row twice, once per entry of kThreadCaps. The suite is "table/picture", so
    // every row of one picture shares a suite. For example, PVRTCPinnedTestPictures/flat gets a
    // test named Bpp4Effort0Threads1MipChain.
    for (size_t i = 0; i < count; ++i) {
        // A reference into the static table, so the lambda below can keep it without copying the
        // row.
        const Pin& pin = pins[i];
        // One test per cap, 1 and 32, so each picture row becomes two tests.
        for (int cap : kThreadCaps) {
            // The row is captured by reference, which stays valid because it points into a static
            // array. The cap is captured by value because the loop variable changes.
            tablesuites::Register(
                std::string(table) + "/" + pin.picture,
                Settings(pin.bpp, pin.effort, cap) + (pin.mipChain ? "MipChain" : ""),
                [&pin, cap] { ExpectPinned(pin, cap); }, __FILE__, __LINE__);
        }
    }
}

// An immediately invoked lambda that initialises this file-scope constant. It runs during static
// initialisation, so every pinned test is registered before the test runner lists or runs them.
// The stored value serves only to force the call.
const bool kPinnedSuites = [] {
    // Passes the element count as the array's size divided by the size of one element.
    RegisterPictureTable("PVRTCPinnedTestPictures", kTestPictures,
                         sizeof kTestPictures / sizeof kTestPictures[0]);
    // The crops get a suite name of their own, so crop rows and full-picture rows of the same kind
    // never share a suite.
    RegisterPictureTable("PVRTCPinnedBenchmarkCrops", kBenchmarkCrops,
                         sizeof kBenchmarkCrops / sizeof kBenchmarkCrops[0]);
    // Unlike the picture tables, every setting goes into the suite name and the test name is
    // fixed. Each row at each cap is therefore a suite of its own, for example
    // PVRTCPinnedLayouts/Channels2Variant1Bpp4Effort3Threads32.
    for (const LayoutPin& pin : kLayouts) {
        // Channel count and variant come first in the suite name, so rows of the same layout sort
        // next to each other.
        const std::string layout =
            "Channels" + std::to_string(pin.channels) + "Variant" + std::to_string(pin.variant);
        // As in RegisterPictureTable, each row is registered once per thread cap.
        for (int cap : kThreadCaps) {
            // pin refers to an element of the static kLayouts array, so capturing it by reference
            // stays valid after registration.
            tablesuites::Register(
                "PVRTCPinnedLayouts/" + layout + Settings(pin.bpp, pin.effort, cap),
                "CompressedOutputMatchesPinnedHash", [&pin, cap] { ExpectPinned(pin, cap); },
                __FILE__, __LINE__);
        }
    }
    // The value itself is never read; returning true only completes the initialiser.
    return true;
}();

}  // namespace
