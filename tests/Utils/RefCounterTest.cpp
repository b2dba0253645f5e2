/*
 * Checks RefCounter, the intrusive count that boost::intrusive_ptr updates through
 * intrusive_ptr_add_ref and intrusive_ptr_release. The last release destroys the object through
 * its virtual destructor, copies start uncounted, and misuse is reported. The count saturates at
 * 0xffff, and noDelete_ lets the last release run the destructor while leaving the memory alone.
 */
#include <gtest/gtest.h>

#include <new>

#include "RefCounter.h"
#include "Support/ReportRecorder.h"

namespace {

// Increments the caller's counter when destroyed, so tests see exactly how many times the
// destructor ran.
struct Tracked : RefCounter {
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    int* destroyed_;
};

// Virtual bases give Both a single RefCounter, so both interfaces change the same count.
struct Readable : virtual RefCounter {};
struct Writable : virtual RefCounter {};
struct Both : Readable, Writable {
    explicit Both(int* destroyed) : destroyed_(destroyed) {}
    ~Both() override { ++*destroyed_; }
    int* destroyed_;
};

}  // namespace

TEST(RefCounter, LastReleaseDestroysMostDerivedOnce) {
    int destroyed = 0;
    {
        // Holding the object through a RefCounter pointer still runs ~Tracked, since the
        // destructor is virtual.
        boost::intrusive_ptr<RefCounter> p(new Tracked(&destroyed));
        EXPECT_EQ(p->counter_, 1);
        boost::intrusive_ptr<RefCounter> q = p;
        EXPECT_EQ(p->counter_, 2);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, TwoInterfacesShareOneCount) {
    int destroyed = 0;
    Both* obj = new Both(&destroyed);
    {
        boost::intrusive_ptr<Readable> r(obj);
        boost::intrusive_ptr<Writable> w(obj);
        EXPECT_EQ(obj->counter_, 2);
        // Dropping one of two references leaves the object alive with a count of 1.
        r.reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(obj->counter_, 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounter, CopyStartsAtZero) {
    int destroyed = 0;
    boost::intrusive_ptr<Tracked> p(new Tracked(&destroyed));
    // Neither copy construction nor assignment carries the count over, so the stack copy has no
    // intrusive owners.
    Tracked copy(*p);
    EXPECT_EQ(copy.counter_, 0);
    copy = *p;
    EXPECT_EQ(copy.counter_, 0);
}

TEST(RefCounter, DestroyingReferencedObjectIsReported) {
    testsupport::ReportRecorder rec;
    int destroyed = 0;
    Tracked* obj = new Tracked(&destroyed);
    // The destructor reports the outstanding reference but still runs.
    intrusive_ptr_add_ref(obj);
    delete obj;
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Assersion failed");
    EXPECT_EQ(rec.Last().message, "counter_ == 0");
}

TEST(RefCounter, ReleaseAtZeroIsReportedAndDestroysNothing) {
    testsupport::ReportRecorder rec;
    int destroyed = 0;
    Tracked obj(&destroyed);
    // Releasing an object nobody holds is reported and changes nothing, so this stack object is
    // not deleted.
    intrusive_ptr_release(&obj);
    EXPECT_TRUE(rec.HasMessage("p->counter_ > 0"));
    EXPECT_EQ(obj.counter_, 0);
    EXPECT_EQ(destroyed, 0);
}

TEST(RefCounter, OverflowSaturatesAndNeverDestroysALiveObject) {
    testsupport::ReportRecorder rec;
    int destroyed = 0;
    Tracked* obj = new Tracked(&destroyed);
    for (int i = 0; i < 0xfffe; ++i)
        intrusive_ptr_add_ref(obj);
    // 0xfffe references fit without a report.
    EXPECT_EQ(rec.Count(), 0u);
    // The reference that fills the count is reported, once: later ones are not.
    intrusive_ptr_add_ref(obj);
    EXPECT_TRUE(rec.HasMessage("p->counter_ < 0xffff"));
    for (int i = 0; i < 1000; ++i)
        intrusive_ptr_add_ref(obj);
    EXPECT_EQ(rec.Count(), 1u);
    // The count stays pinned at 0xffff however many more references are taken.
    EXPECT_EQ(obj->counter_, 0xffff);
    // Releasing every counted reference must not destroy the object that still has
    // one owner more than the count could hold.
    for (int i = 0; i < 0xffff; ++i)
        intrusive_ptr_release(obj);
    EXPECT_EQ(destroyed, 0);
    // Free it by hand: the saturated count is still set, which the destructor reports.
    rec.Clear();
    // Zeroing the count first keeps the destructor's check from reporting.
    obj->counter_ = 0;
    delete obj;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(RefCounter, NoDeleteRunsDestructorButKeepsMemory) {
    int destroyed = 0;
    alignas(Tracked) unsigned char storage[sizeof(Tracked)];
    // The storage is a stack buffer, so the object must not be freed; with noDelete_ set to 1, the
    // last release only runs the destructor.
    Tracked* obj = new (storage) Tracked(&destroyed);
    obj->noDelete_ = 1;
    { boost::intrusive_ptr<Tracked> p(obj); }
    EXPECT_EQ(destroyed, 1);
}
