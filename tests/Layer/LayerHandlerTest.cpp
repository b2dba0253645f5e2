// Layer handlers: notices from every connected layer, once per layer, and none
// after disconnection or destruction on either side.
#include <gtest/gtest.h>

#include "LayerFixture.h"
#include "Support/ReportRecorder.h"

namespace layertest {
namespace {

// Notices follow the order of the layer calls. For one layer they go to listeners in the order
// they connected, so "a" reaches "first" before "second", and "b" reaches only "first".
TEST_F(LayerTest, HandlerHearsEveryConnectedLayer) {
    Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
    Layer::HardPtr b = MakeLayer("<Layer name='b'/>");
    RecordingListener first("first");
    RecordingListener second("second");
    first.Connect(a.get());
    first.Connect(b.get());
    second.Connect(a.get());
    a->Init();
    b->Init();
    a->Deinit();
    EXPECT_EQ(Joined(), "first:a/Init second:a/Init first:b/Init first:a/Deinit second:a/Deinit");
}

// Connecting the same layer twice is reported once, because the insertion fails, and adds no
// second entry, so Init is logged once.
TEST_F(LayerTest, SecondConnectIsReportedAndNotifiesOnce) {
    Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
    RecordingListener listener("l");
    listener.Connect(a.get());
    {
        testsupport::ReportRecorder rec;
        listener.Connect(a.get());
        EXPECT_EQ(rec.Count(), 1u);
        EXPECT_TRUE(rec.HasTitle("This layer has already been connected to!"));
        EXPECT_TRUE(rec.HasMessage("inserted"));
    }
    a->Init();
    EXPECT_EQ(Joined(), "l:a/Init");
}

// After DisconnectAll the listener hears nothing, but it can connect to the same layer again and
// then hear its Deinit.
TEST_F(LayerTest, DisconnectAllAndReconnect) {
    Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
    RecordingListener listener("l");
    listener.Connect(a.get());
    listener.DisconnectAll();
    a->Init();
    EXPECT_TRUE(Log().empty());
    listener.Connect(a.get());
    a->Deinit();
    EXPECT_EQ(Joined(), "l:a/Deinit");
}

// "gone" is destroyed while still connected; Init then reaches only the surviving listener, and
// nothing is called on the destroyed one.
TEST_F(LayerTest, DestroyedHandlerGetsNoCalls) {
    Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
    RecordingListener stays("stays");
    {
        RecordingListener gone("gone");
        gone.Connect(a.get());
        stays.Connect(a.get());
    }
    a->Init();
    EXPECT_EQ(Joined(), "stays:a/Init");
}

TEST_F(LayerTest, DestroyedLayerStopsSendingAndFreesItsEntry) {
    RecordingListener listener("l");
    {
        Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
        listener.Connect(a.get());
    }
    // The dead layer's connection is skipped; a new layer connects without a report.
    Layer::HardPtr b = MakeLayer("<Layer name='b'/>");
    listener.Connect(b.get());
    b->Init();
    EXPECT_EQ(Joined(), "l:b/Init");
    listener.DisconnectAll();
}

// A null layer passed to Connect and a null handler passed to ConnectHandler are each reported;
// the handler call returns a connection that is not connected, and Init afterwards logs nothing.
TEST_F(LayerTest, NullArgumentsAreReported) {
    Layer::HardPtr a = MakeLayer("<Layer name='a'/>");
    RecordingListener listener("l");
    testsupport::ReportRecorder rec;
    listener.Connect(nullptr);
    EXPECT_TRUE(rec.HasMessage("!!layer"));
    EXPECT_FALSE(a->ConnectHandler(nullptr).connected());
    EXPECT_TRUE(rec.HasMessage("!!handler"));
    a->Init();
    EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace layertest
