// The compressor's output pinned byte for byte: a hash of the data it makes of the
// codec's test pictures and of crops of the benchmark's pictures, at every effort,
// both rates, with and without the mip chain, on one thread and on up to 32. How
// fast the compressor works may change; what it writes may not.
//
// The pictures here are 64 x 64 (the layouts' 32 x 32), so that every setting runs
// in the test run's time. The benchmark's full-size pictures (1024 x 1024 and the
// 512 x 512 background) are pinned in bench_pvrtc_compress, which refuses to report
// a figure for data whose hash differs; they take minutes each under the sanitizers.
//
// A failure prints the row its table would need; a row changes only with a change
// of what the compressor is meant to write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RoundTrip.h"
#include "rivo/Compressor.h"
#include "rivo/PVRTC.h"
#include "rivo/threadsupport.h"

using roundtrip::Picture;

namespace {

struct Pin {
    const char* picture;
    int bpp;
    int effort;
    bool mipChain;
    uint64_t hash;
};

// The quality tests' pictures at 64 x 64.
// clang-format off
const Pin kTestPictures[] = {
    {"flat", 4, 0, false, 0x99C28B99E91F0F25ull},
    {"flat", 4, 0, true, 0xF604A4B0758BB3A5ull},
    {"flat", 4, 1, false, 0x99C28B99E91F0F25ull},
    {"flat", 4, 1, true, 0xF604A4B0758BB3A5ull},
    {"flat", 4, 2, false, 0x99C28B99E91F0F25ull},
    {"flat", 4, 2, true, 0xF604A4B0758BB3A5ull},
    {"flat", 4, 3, false, 0x99C28B99E91F0F25ull},
    {"flat", 4, 3, true, 0xF604A4B0758BB3A5ull},
    {"flat", 4, 4, false, 0x99C28B99E91F0F25ull},
    {"flat", 4, 4, true, 0xF604A4B0758BB3A5ull},
    {"flat", 2, 0, false, 0xBAB6CD77EC9F1D25ull},
    {"flat", 2, 0, true, 0x6509B9C24A75DBC5ull},
    {"flat", 2, 1, false, 0xBAB6CD77EC9F1D25ull},
    {"flat", 2, 1, true, 0x6509B9C24A75DBC5ull},
    {"flat", 2, 2, false, 0xBC14FE9F7B024125ull},
    {"flat", 2, 2, true, 0xC126397468B99505ull},
    {"flat", 2, 3, false, 0xBC14FE9F7B024125ull},
    {"flat", 2, 3, true, 0xC126397468B99505ull},
    {"flat", 2, 4, false, 0xBC14FE9F7B024125ull},
    {"flat", 2, 4, true, 0xC126397468B99505ull},
    {"gradient", 4, 0, false, 0x29CC5CDF07568355ull},
    {"gradient", 4, 0, true, 0xB19A5851624CECE3ull},
    {"gradient", 4, 1, false, 0x29CC5CDF07568355ull},
    {"gradient", 4, 1, true, 0x2DA141850AF01034ull},
    {"gradient", 4, 2, false, 0x7C5FF156D42AC125ull},
    {"gradient", 4, 2, true, 0x6DF0A38A6ACBF5F0ull},
    {"gradient", 4, 3, false, 0x25D15C13CE60CCC5ull},
    {"gradient", 4, 3, true, 0xC5137961E019E21Full},
    {"gradient", 4, 4, false, 0x9343384C0228A725ull},
    {"gradient", 4, 4, true, 0x66DEDD33FCD8FD7Aull},
    {"gradient", 2, 0, false, 0x9BB39FDFA7A29835ull},
    {"gradient", 2, 0, true, 0x0C1322888C818EC3ull},
    {"gradient", 2, 1, false, 0x9BB39FDFA7A29835ull},
    {"gradient", 2, 1, true, 0xDC149D5B9B212B39ull},
    {"gradient", 2, 2, false, 0xBADBE0A989008125ull},
    {"gradient", 2, 2, true, 0x207D9FD44FB850D2ull},
    {"gradient", 2, 3, false, 0x76ABF1B535F2F585ull},
    {"gradient", 2, 3, true, 0x2DA262A52EC65E62ull},
    {"gradient", 2, 4, false, 0xE79D03C96D23D2E5ull},
    {"gradient", 2, 4, true, 0xD1B9F167CE878B12ull},
    {"radial", 4, 0, false, 0x71E0CC926446217Aull},
    {"radial", 4, 0, true, 0xEDCE9C1D9DF92A15ull},
    {"radial", 4, 1, false, 0x468D7D71881C31C0ull},
    {"radial", 4, 1, true, 0xB3D66A2262DE203Dull},
    {"radial", 4, 2, false, 0xA092490892F2670Aull},
    {"radial", 4, 2, true, 0x311CEB573A3DA82Eull},
    {"radial", 4, 3, false, 0xA70C82F8A399F425ull},
    {"radial", 4, 3, true, 0x38A4515560E61EA9ull},
    {"radial", 4, 4, false, 0xE701A5A3465F561Aull},
    {"radial", 4, 4, true, 0x1CE44B8E03EA52F0ull},
    {"radial", 2, 0, false, 0x5BF0BA39A60C6982ull},
    {"radial", 2, 0, true, 0xEBC8915963EC8EEDull},
    {"radial", 2, 1, false, 0x8017DE0E385A69D3ull},
    {"radial", 2, 1, true, 0xD9A9177A7F28F812ull},
    {"radial", 2, 2, false, 0x783D9C42BCF08D2Aull},
    {"radial", 2, 2, true, 0x7C537EEEB43EC138ull},
    {"radial", 2, 3, false, 0x97498DE90F883249ull},
    {"radial", 2, 3, true, 0xA2E99F248A4B0C03ull},
    {"radial", 2, 4, false, 0xCB172DEFC0441104ull},
    {"radial", 2, 4, true, 0x647B806B0D363EADull},
    {"shapes", 4, 0, false, 0x26BFEE949A4F37ADull},
    {"shapes", 4, 0, true, 0xFA234E2250F4CA7Eull},
    {"shapes", 4, 1, false, 0x33CED4C1761E0B8Eull},
    {"shapes", 4, 1, true, 0xE6CA84865C1662E5ull},
    {"shapes", 4, 2, false, 0xF1F111696D564FD1ull},
    {"shapes", 4, 2, true, 0x740E241A527DA1AFull},
    {"shapes", 4, 3, false, 0x9B0A328AC194E774ull},
    {"shapes", 4, 3, true, 0xE1E6A3289EF10489ull},
    {"shapes", 4, 4, false, 0x6A719410B99802CDull},
    {"shapes", 4, 4, true, 0x1E8243A4B7AFCF2Bull},
    {"shapes", 2, 0, false, 0x6CACA0CF1779CA43ull},
    {"shapes", 2, 0, true, 0xC72F59663ABD7B85ull},
    {"shapes", 2, 1, false, 0x5DD7556438AB342Dull},
    {"shapes", 2, 1, true, 0xB02AF663E40F6B24ull},
    {"shapes", 2, 2, false, 0x86E9E641AED7FBE5ull},
    {"shapes", 2, 2, true, 0x56FC663A8568D1F3ull},
    {"shapes", 2, 3, false, 0xA503AE8EB6FEF264ull},
    {"shapes", 2, 3, true, 0xA81FF10C2FD6F847ull},
    {"shapes", 2, 4, false, 0x3747CEC54E107D63ull},
    {"shapes", 2, 4, true, 0x962A1ABB9DE260ADull},
    {"noise", 4, 0, false, 0x64BAAFFEA217A0B4ull},
    {"noise", 4, 0, true, 0x61F567316BFB6DC0ull},
    {"noise", 4, 1, false, 0x490B19082D95CCCEull},
    {"noise", 4, 1, true, 0xAB26E5FBC2D64420ull},
    {"noise", 4, 2, false, 0xDC0AD2B54C6989FEull},
    {"noise", 4, 2, true, 0xAD60A56622F5C486ull},
    {"noise", 4, 3, false, 0x6E28BC801BA75C74ull},
    {"noise", 4, 3, true, 0x6CEA0E28736A228Cull},
    {"noise", 4, 4, false, 0x77CF75A16A2DAFA0ull},
    {"noise", 4, 4, true, 0xA83B32DF3C8EF079ull},
    {"noise", 2, 0, false, 0x4D9F7947D7E0FD84ull},
    {"noise", 2, 0, true, 0x279D915C4F1F1DCCull},
    {"noise", 2, 1, false, 0x54336F0F1581D325ull},
    {"noise", 2, 1, true, 0x084380114DF872DCull},
    {"noise", 2, 2, false, 0xAD6DF02AE49FEA8Full},
    {"noise", 2, 2, true, 0xD0F9EFAFF2BCB545ull},
    {"noise", 2, 3, false, 0x48472D7583E55A87ull},
    {"noise", 2, 3, true, 0xE8C0AE622371DD87ull},
    {"noise", 2, 4, false, 0x31031BDA660273CDull},
    {"noise", 2, 4, true, 0x05F516261983A693ull},
    {"cutout", 4, 0, false, 0x217B04D09C313F41ull},
    {"cutout", 4, 0, true, 0x441CE7EA3BF2F1A5ull},
    {"cutout", 4, 1, false, 0x16E90DCD9C2AF009ull},
    {"cutout", 4, 1, true, 0x742585861AC06CD3ull},
    {"cutout", 4, 2, false, 0x36509573B2099804ull},
    {"cutout", 4, 2, true, 0xB7FA6CE3765C0ADEull},
    {"cutout", 4, 3, false, 0x0EE67A75C88ACCB1ull},
    {"cutout", 4, 3, true, 0xAB5496998185B2ECull},
    {"cutout", 4, 4, false, 0xD7CAA7057A2874AEull},
    {"cutout", 4, 4, true, 0x7842DF4F53C50FE9ull},
    {"cutout", 2, 0, false, 0x8C8793545E62DA09ull},
    {"cutout", 2, 0, true, 0xD8A7AC55EAF1F1D7ull},
    {"cutout", 2, 1, false, 0x03AD3348FF0C7F4Full},
    {"cutout", 2, 1, true, 0x887BA33A8DFAAE13ull},
    {"cutout", 2, 2, false, 0xAD4B44E3F2450873ull},
    {"cutout", 2, 2, true, 0xF48748C8B5A2ADF2ull},
    {"cutout", 2, 3, false, 0xE486D029D77ADBDCull},
    {"cutout", 2, 3, true, 0x59752917ED9DB5F7ull},
    {"cutout", 2, 4, false, 0xCA21329244F4768Full},
    {"cutout", 2, 4, true, 0x6BEDCCF3A6AF1059ull},
    {"alpha_ramp", 4, 0, false, 0xE9EA42135073898Bull},
    {"alpha_ramp", 4, 0, true, 0x07E250FD14413249ull},
    {"alpha_ramp", 4, 1, false, 0xACF804F57829102Dull},
    {"alpha_ramp", 4, 1, true, 0x8504118CC304D64Dull},
    {"alpha_ramp", 4, 2, false, 0x58D0A18044C445F2ull},
    {"alpha_ramp", 4, 2, true, 0x482B6AF7C7AD5115ull},
    {"alpha_ramp", 4, 3, false, 0xE33F132B7DC90C28ull},
    {"alpha_ramp", 4, 3, true, 0x19D47B786DF96561ull},
    {"alpha_ramp", 4, 4, false, 0xFC03A6B2CF3617C6ull},
    {"alpha_ramp", 4, 4, true, 0x49F3513AD3A5FC90ull},
    {"alpha_ramp", 2, 0, false, 0x5C41A426DFAD3E14ull},
    {"alpha_ramp", 2, 0, true, 0xAF0863C83209783Eull},
    {"alpha_ramp", 2, 1, false, 0x4D143C8AF400C8A6ull},
    {"alpha_ramp", 2, 1, true, 0x7AD3321FD0E0739Full},
    {"alpha_ramp", 2, 2, false, 0x158291147137C976ull},
    {"alpha_ramp", 2, 2, true, 0xFEAD95A042E48677ull},
    {"alpha_ramp", 2, 3, false, 0x271A88D0E4721A17ull},
    {"alpha_ramp", 2, 3, true, 0x896FF9D3D05EBE5Dull},
    {"alpha_ramp", 2, 4, false, 0x6C134F434C5C0126ull},
    {"alpha_ramp", 2, 4, true, 0xFAA65E61ACA5C131ull},
};

// 64 x 64 crops of the benchmark's pictures: the 1024 x 1024 ones from (448, 256),
// where shapes, star and band have edges, and the bottom centre of the background.
const Pin kBenchmarkCrops[] = {
    {"flat_crop", 4, 0, false, 0x99C28B99E91F0F25ull},
    {"flat_crop", 4, 0, true, 0xF604A4B0758BB3A5ull},
    {"flat_crop", 4, 1, false, 0x99C28B99E91F0F25ull},
    {"flat_crop", 4, 1, true, 0xF604A4B0758BB3A5ull},
    {"flat_crop", 4, 2, false, 0x99C28B99E91F0F25ull},
    {"flat_crop", 4, 2, true, 0xF604A4B0758BB3A5ull},
    {"flat_crop", 4, 3, false, 0x99C28B99E91F0F25ull},
    {"flat_crop", 4, 3, true, 0xF604A4B0758BB3A5ull},
    {"flat_crop", 4, 4, false, 0x99C28B99E91F0F25ull},
    {"flat_crop", 4, 4, true, 0xF604A4B0758BB3A5ull},
    {"flat_crop", 2, 0, false, 0xBAB6CD77EC9F1D25ull},
    {"flat_crop", 2, 0, true, 0x6509B9C24A75DBC5ull},
    {"flat_crop", 2, 1, false, 0xBAB6CD77EC9F1D25ull},
    {"flat_crop", 2, 1, true, 0x6509B9C24A75DBC5ull},
    {"flat_crop", 2, 2, false, 0xBC14FE9F7B024125ull},
    {"flat_crop", 2, 2, true, 0xC126397468B99505ull},
    {"flat_crop", 2, 3, false, 0xBC14FE9F7B024125ull},
    {"flat_crop", 2, 3, true, 0xC126397468B99505ull},
    {"flat_crop", 2, 4, false, 0xBC14FE9F7B024125ull},
    {"flat_crop", 2, 4, true, 0xC126397468B99505ull},
    {"gradient_crop", 4, 0, false, 0x0956621ECBC36235ull},
    {"gradient_crop", 4, 0, true, 0x296CADE5F4086C3Dull},
    {"gradient_crop", 4, 1, false, 0x5929327AE131BC45ull},
    {"gradient_crop", 4, 1, true, 0x7699140AD5E394C0ull},
    {"gradient_crop", 4, 2, false, 0x25D26BC2467F9EC5ull},
    {"gradient_crop", 4, 2, true, 0xB4BF06D1D79387EFull},
    {"gradient_crop", 4, 3, false, 0xC780C60BD7611205ull},
    {"gradient_crop", 4, 3, true, 0x274923BFA0079C97ull},
    {"gradient_crop", 4, 4, false, 0x0D91A8265AE1F335ull},
    {"gradient_crop", 4, 4, true, 0x04150AD265A379DBull},
    {"gradient_crop", 2, 0, false, 0x2B95EC84EC5D8665ull},
    {"gradient_crop", 2, 0, true, 0x84F29AE200F0A692ull},
    {"gradient_crop", 2, 1, false, 0x4F5925FAB8855865ull},
    {"gradient_crop", 2, 1, true, 0xC4BCC2865C4959F5ull},
    {"gradient_crop", 2, 2, false, 0x85CAF89D21BDAF65ull},
    {"gradient_crop", 2, 2, true, 0xB483D35073DDC81Full},
    {"gradient_crop", 2, 3, false, 0xF19DF4A611DC0965ull},
    {"gradient_crop", 2, 3, true, 0x80E57D7BA61DC330ull},
    {"gradient_crop", 2, 4, false, 0x50CD63003AF13E25ull},
    {"gradient_crop", 2, 4, true, 0xB82828185936D4DBull},
    {"radial_crop", 4, 0, false, 0x9B5FCB942D0C0FA2ull},
    {"radial_crop", 4, 0, true, 0x882EFC96D12F6976ull},
    {"radial_crop", 4, 1, false, 0x330C2D7B6A8088D9ull},
    {"radial_crop", 4, 1, true, 0x9A05050BAAD73A53ull},
    {"radial_crop", 4, 2, false, 0x4C542F828CF36594ull},
    {"radial_crop", 4, 2, true, 0x31720B032452D413ull},
    {"radial_crop", 4, 3, false, 0x30FDD7DC6DDFC5AAull},
    {"radial_crop", 4, 3, true, 0x5CA8757D90C3B5A9ull},
    {"radial_crop", 4, 4, false, 0x13378C700EF8494Eull},
    {"radial_crop", 4, 4, true, 0x7DE3D5A589099B5Aull},
    {"radial_crop", 2, 0, false, 0x7A0BEFF0B6905E95ull},
    {"radial_crop", 2, 0, true, 0xD92722B397DB87AAull},
    {"radial_crop", 2, 1, false, 0x89ADBC04A5D645D0ull},
    {"radial_crop", 2, 1, true, 0x2CE07381F0DE60ACull},
    {"radial_crop", 2, 2, false, 0x962D346426136F86ull},
    {"radial_crop", 2, 2, true, 0xD09249840A0C91CDull},
    {"radial_crop", 2, 3, false, 0xBA7384BD3F714644ull},
    {"radial_crop", 2, 3, true, 0x6F6AECD080B7EDD8ull},
    {"radial_crop", 2, 4, false, 0xB66206F79093DB27ull},
    {"radial_crop", 2, 4, true, 0xC93A8D9C0E1584F9ull},
    {"shapes_crop", 4, 0, false, 0xE299FE757E547E5Cull},
    {"shapes_crop", 4, 0, true, 0xA736EE3C53AD343Eull},
    {"shapes_crop", 4, 1, false, 0x8E7056FC3AA8B2F0ull},
    {"shapes_crop", 4, 1, true, 0x2E2C3F68F64A6397ull},
    {"shapes_crop", 4, 2, false, 0x17758EA539D706FDull},
    {"shapes_crop", 4, 2, true, 0x022A39212E562303ull},
    {"shapes_crop", 4, 3, false, 0xF4D527E5838CE211ull},
    {"shapes_crop", 4, 3, true, 0x3B4E976973F130F8ull},
    {"shapes_crop", 4, 4, false, 0xBE51B58A2A13FEF2ull},
    {"shapes_crop", 4, 4, true, 0x28D69738E3FC3C2Full},
    {"shapes_crop", 2, 0, false, 0x1620E1B660676309ull},
    {"shapes_crop", 2, 0, true, 0x1C90497997CABF6Bull},
    {"shapes_crop", 2, 1, false, 0xBF4751649D51BEE8ull},
    {"shapes_crop", 2, 1, true, 0x5F119EDD7E0FD96Bull},
    {"shapes_crop", 2, 2, false, 0xF093DDEE687455FCull},
    {"shapes_crop", 2, 2, true, 0x97765D3BEA2452A2ull},
    {"shapes_crop", 2, 3, false, 0x256224298AB0AB39ull},
    {"shapes_crop", 2, 3, true, 0x7AD8A05EFA4DCDA1ull},
    {"shapes_crop", 2, 4, false, 0xDE307D9F9011EFFDull},
    {"shapes_crop", 2, 4, true, 0xFFAD6B9478E2F185ull},
    {"noise_crop", 4, 0, false, 0x555CE665946FD15Dull},
    {"noise_crop", 4, 0, true, 0x96FD970C0FC31F19ull},
    {"noise_crop", 4, 1, false, 0x3ED9912BFB689894ull},
    {"noise_crop", 4, 1, true, 0xBB277657491D3A4Aull},
    {"noise_crop", 4, 2, false, 0x33B3CE32969232A8ull},
    {"noise_crop", 4, 2, true, 0x29C9C451F30E7456ull},
    {"noise_crop", 4, 3, false, 0x0F1F23EF2D7B55CEull},
    {"noise_crop", 4, 3, true, 0xBED9979DBC138C8Cull},
    {"noise_crop", 4, 4, false, 0x5ECAFDA906531FF5ull},
    {"noise_crop", 4, 4, true, 0xAF6B1645B97AA4E8ull},
    {"noise_crop", 2, 0, false, 0x3D9392DCBD10FA9Bull},
    {"noise_crop", 2, 0, true, 0x333956DBAEA1E288ull},
    {"noise_crop", 2, 1, false, 0xB17AA0030C24C9E0ull},
    {"noise_crop", 2, 1, true, 0x4935573BA662DFBFull},
    {"noise_crop", 2, 2, false, 0xA88D6217232D0554ull},
    {"noise_crop", 2, 2, true, 0x0DA01762424226CBull},
    {"noise_crop", 2, 3, false, 0xBF829FF1E794858Bull},
    {"noise_crop", 2, 3, true, 0x02CB48BFC27D9AC8ull},
    {"noise_crop", 2, 4, false, 0x93FF1FA32FECFAFCull},
    {"noise_crop", 2, 4, true, 0x39D531905A860EF3ull},
    {"cutout_crop", 4, 0, false, 0x3E9D1CA6F94CD124ull},
    {"cutout_crop", 4, 0, true, 0x57C3C94A39692CFFull},
    {"cutout_crop", 4, 1, false, 0xB7CC5451701DD4E1ull},
    {"cutout_crop", 4, 1, true, 0xFA5152A43766323Eull},
    {"cutout_crop", 4, 2, false, 0xBF80CC562365309Full},
    {"cutout_crop", 4, 2, true, 0x10F1B4617BB92BDDull},
    {"cutout_crop", 4, 3, false, 0xB9093035DC2363FEull},
    {"cutout_crop", 4, 3, true, 0xAD561DB458700027ull},
    {"cutout_crop", 4, 4, false, 0xD9272517540ED905ull},
    {"cutout_crop", 4, 4, true, 0x5B3434794A766A08ull},
    {"cutout_crop", 2, 0, false, 0xE7087E98F14B12B9ull},
    {"cutout_crop", 2, 0, true, 0x6100873E2D202C3Aull},
    {"cutout_crop", 2, 1, false, 0xF14385500AD2F195ull},
    {"cutout_crop", 2, 1, true, 0x0886196A776E73D3ull},
    {"cutout_crop", 2, 2, false, 0xB5D243FB33A7FAA4ull},
    {"cutout_crop", 2, 2, true, 0x96C87C0F5F2D0554ull},
    {"cutout_crop", 2, 3, false, 0x5617DEFEF5A47866ull},
    {"cutout_crop", 2, 3, true, 0x02118F1BF27AC88Aull},
    {"cutout_crop", 2, 4, false, 0x55AC90DB2816F368ull},
    {"cutout_crop", 2, 4, true, 0x734F672E568F79B0ull},
    {"alpha_ramp_crop", 4, 0, false, 0x3DEA01D4A54CC459ull},
    {"alpha_ramp_crop", 4, 0, true, 0xC9347FE3D5CD2276ull},
    {"alpha_ramp_crop", 4, 1, false, 0xF31BEC4E9436286Cull},
    {"alpha_ramp_crop", 4, 1, true, 0xED3A19664BE87566ull},
    {"alpha_ramp_crop", 4, 2, false, 0x4BED2456BBDEA2F0ull},
    {"alpha_ramp_crop", 4, 2, true, 0x5BAAABC2F5997FFAull},
    {"alpha_ramp_crop", 4, 3, false, 0xDE6DBD3C9B673412ull},
    {"alpha_ramp_crop", 4, 3, true, 0x1F232BB6FACE735Eull},
    {"alpha_ramp_crop", 4, 4, false, 0x22F91362B90D7336ull},
    {"alpha_ramp_crop", 4, 4, true, 0x64F6925590A5F68Full},
    {"alpha_ramp_crop", 2, 0, false, 0x423ABB26818B771Aull},
    {"alpha_ramp_crop", 2, 0, true, 0x5DADA05D12089CFBull},
    {"alpha_ramp_crop", 2, 1, false, 0xCB85FFBAEAE92A7Bull},
    {"alpha_ramp_crop", 2, 1, true, 0xDAF66EDE3E0C9CFEull},
    {"alpha_ramp_crop", 2, 2, false, 0x2BB327890C706026ull},
    {"alpha_ramp_crop", 2, 2, true, 0xD82649797F20EBE0ull},
    {"alpha_ramp_crop", 2, 3, false, 0xCDB120103E22D4B8ull},
    {"alpha_ramp_crop", 2, 3, true, 0xCFA362C9B800C29Full},
    {"alpha_ramp_crop", 2, 4, false, 0xA4BAA143E0DC35CCull},
    {"alpha_ramp_crop", 2, 4, true, 0xA9E97AB60C8E8E7Full},
    {"background_crop", 4, 0, false, 0x9F25BB1D807CD7A0ull},
    {"background_crop", 4, 0, true, 0xEF3A0995929502A0ull},
    {"background_crop", 4, 1, false, 0xED3CFDA97CE6AE5Aull},
    {"background_crop", 4, 1, true, 0xC290065F61D259C5ull},
    {"background_crop", 4, 2, false, 0x378623078DE06210ull},
    {"background_crop", 4, 2, true, 0x4E50D49FA2A50A48ull},
    {"background_crop", 4, 3, false, 0x1D0F2A298CFF6293ull},
    {"background_crop", 4, 3, true, 0x92910028FAC280B9ull},
    {"background_crop", 4, 4, false, 0xF68D0B37D8379FD2ull},
    {"background_crop", 4, 4, true, 0xDB9215C0BC5A66FCull},
    {"background_crop", 2, 0, false, 0x02AC86C24C3FE364ull},
    {"background_crop", 2, 0, true, 0x05CA2F07662FF7C9ull},
    {"background_crop", 2, 1, false, 0x1903EE73F188E5CBull},
    {"background_crop", 2, 1, true, 0xBA7238ECE9268D6Eull},
    {"background_crop", 2, 2, false, 0x959FD9D2CBF69F6Full},
    {"background_crop", 2, 2, true, 0xD2D01DA41569131Bull},
    {"background_crop", 2, 3, false, 0x6E24EE8C358F705Full},
    {"background_crop", 2, 3, true, 0xCDCE52AAA792C0E9ull},
    {"background_crop", 2, 4, false, 0x02C853BA61F1B2AFull},
    {"background_crop", 2, 4, true, 0xAF21014EBBAFAEA7ull},
};
// clang-format on

// The one- and two-channel layouts and the variant's four channels, through
// CompressTexture (the codec's entry point knows neither).
struct LayoutPin {
    int channels;
    int variant;
    int bpp;
    int effort;
    uint64_t hash;
};

// clang-format off
const LayoutPin kLayouts[] = {
    {4, 1, 4, 0, 0x2514F2B1906492F1ull},
    {4, 1, 4, 1, 0xC3FD9736461733BBull},
    {4, 1, 4, 2, 0x99A4CC96C3126467ull},
    {4, 1, 4, 3, 0xE08B2C3F227010D6ull},
    {4, 1, 4, 4, 0x15B1B28574B2B43Cull},
    {4, 1, 2, 0, 0x25F6C9DC98BDFB17ull},
    {4, 1, 2, 1, 0x81ABC126BFD657B7ull},
    {4, 1, 2, 2, 0x0B66967F4ECC0D77ull},
    {4, 1, 2, 3, 0xCD3D87ADA6EE5089ull},
    {4, 1, 2, 4, 0xD7C77984266939AEull},
    {1, 0, 4, 0, 0xE7A78729ABFFB05Dull},
    {1, 0, 4, 1, 0x983657374537919Cull},
    {1, 0, 4, 2, 0xBDE1B2CA8AD20EB3ull},
    {1, 0, 4, 3, 0x7D3CDE23B7B9E844ull},
    {1, 0, 4, 4, 0xC74CD72CBB032631ull},
    {1, 0, 2, 0, 0x2CBDEBC2C5CEC977ull},
    {1, 0, 2, 1, 0x9CF6916770C1D22Full},
    {1, 0, 2, 2, 0x34162A02B7D43AE7ull},
    {1, 0, 2, 3, 0x2CECC92A1AE9409Full},
    {1, 0, 2, 4, 0xA4B1418995EA5F2Bull},
    {1, 1, 4, 0, 0xF1BF2EA6971CA5F7ull},
    {1, 1, 4, 1, 0xF963A9117CEBDD9Cull},
    {1, 1, 4, 2, 0x4127499F86ED28FBull},
    {1, 1, 4, 3, 0x9A434D999B96AE28ull},
    {1, 1, 4, 4, 0xC07E4656EDEFBD79ull},
    {1, 1, 2, 0, 0x3583EA55D5A3738Full},
    {1, 1, 2, 1, 0x300BF9915807DEA1ull},
    {1, 1, 2, 2, 0x24ACAA1AB68B02E1ull},
    {1, 1, 2, 3, 0x8E8E0041AF5F2CF7ull},
    {1, 1, 2, 4, 0x32B5D542374A5333ull},
    {2, 0, 4, 0, 0x099C9C1761AC9974ull},
    {2, 0, 4, 1, 0x099C9C1761AC9974ull},
    {2, 0, 4, 2, 0x559743DCF91711C9ull},
    {2, 0, 4, 3, 0x1F1B6FE8A7BD5BE9ull},
    {2, 0, 4, 4, 0xADC4A77FD5C64C89ull},
    {2, 0, 2, 0, 0x5CC83701973319FAull},
    {2, 0, 2, 1, 0x5E40F1A8A803F48Aull},
    {2, 0, 2, 2, 0x2F048D7CC040B30Bull},
    {2, 0, 2, 3, 0x2F048D7CC040B30Bull},
    {2, 0, 2, 4, 0x2F048D7CC040B30Bull},
    {2, 1, 4, 0, 0xAA78AE3EFB43BADDull},
    {2, 1, 4, 1, 0x0071ADEF9273C7C7ull},
    {2, 1, 4, 2, 0x1554F51CCF5DFB36ull},
    {2, 1, 4, 3, 0xE18BA416EF726347ull},
    {2, 1, 4, 4, 0xAEEECA4DEC4E13B0ull},
    {2, 1, 2, 0, 0xA8166E31BCC1AA69ull},
    {2, 1, 2, 1, 0x825D9D0D90569039ull},
    {2, 1, 2, 2, 0xD9A3C2361A34839Aull},
    {2, 1, 2, 3, 0xD9A3C2361A34839Aull},
    {2, 1, 2, 4, 0xD9A3C2361A34839Aull},
};
// clang-format on

const int kThreadCaps[] = {1, 32};

Picture PinnedPicture(const std::string& name) {
    Picture picture;
    if (name == "background_crop") {
        const char* root = std::getenv("ENGINE_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/tests/rivo/data/background_512.bmp";
        EXPECT_TRUE(roundtrip::LoadBackgroundCrop(path, 64, &picture))
            << "cannot read " << path << " (ENGINE_SOURCE_DIR names the source tree)";
        return picture;
    }
    for (roundtrip::Kind kind : roundtrip::AllKinds()) {
        const std::string kindName = roundtrip::KindName(kind);
        if (name == kindName) {
            return roundtrip::MakePicture(kind, 64);
        }
        if (name == kindName + "_crop") {
            return roundtrip::Crop(roundtrip::MakePicture(kind, 1024), 448, 256, 64, 64);
        }
    }
    ADD_FAILURE() << "no picture " << name;
    return picture;
}

std::string HashText(uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(hash));
    return text;
}

// Compresses every picture of the table at its rows' settings and compares.
void ExpectPinned(const Pin* pins, size_t count) {
    std::string name;
    Picture picture;
    for (size_t i = 0; i < count; ++i) {
        const Pin& pin = pins[i];
        if (pin.picture != name) {
            name = pin.picture;
            picture = PinnedPicture(name);
        }
        for (int cap : kThreadCaps) {
            SetCompressorThreadCapForTesting(cap);
            const uint64_t hash = roundtrip::DataHash(
                roundtrip::Compress(picture, pin.bpp, pin.effort, pin.mipChain));
            EXPECT_EQ(hash, pin.hash)
                << "thread cap " << cap << ", pinned as\n    {\"" << name << "\", " << pin.bpp
                << ", " << pin.effort << ", " << (pin.mipChain ? "true" : "false") << ", "
                << HashText(hash) << "},";
        }
    }
    SetCompressorThreadCapForTesting(0);
}

}  // namespace

TEST(PVRTCPinnedTestPictures, CompressedOutputMatchesPinnedHashes) {
    ExpectPinned(kTestPictures, sizeof kTestPictures / sizeof kTestPictures[0]);
}

TEST(PVRTCPinnedBenchmarkCrops, CompressedOutputMatchesPinnedHashes) {
    ExpectPinned(kBenchmarkCrops, sizeof kBenchmarkCrops / sizeof kBenchmarkCrops[0]);
}

TEST(PVRTCPinnedLayouts, CompressedOutputMatchesPinnedHashes) {
    const Picture picture = roundtrip::MakePicture(roundtrip::Kind::CutOut, 32);
    for (const LayoutPin& pin : kLayouts) {
        for (int cap : kThreadCaps) {
            SetCompressorThreadCapForTesting(cap);
            std::vector<uint8_t> data(size_t(PVRTCDataSize(32, 32, 0, pin.bpp == 4 ? 0 : 1)));
            ASSERT_EQ(CompressTexture(picture.rgba.data(), 1, 32, 32, 0, data.data(),
                                      uint32_t(pin.effort), 0, 0, pin.channels == 4 ? 1 : 0,
                                      pin.channels, pin.bpp, pin.variant, 0, 0, 0, nullptr),
                      0);
            const uint64_t hash = roundtrip::DataHash(data);
            EXPECT_EQ(hash, pin.hash) << "thread cap " << cap << ", pinned as\n    {"
                                      << pin.channels << ", " << pin.variant << ", " << pin.bpp
                                      << ", " << pin.effort << ", " << HashText(hash) << "},";
        }
    }
    SetCompressorThreadCapForTesting(0);
}
