// Linked into every test of a ZARUZA_SANITIZE=thread build.
//
// Qt converts and scales large images (window grabs among them) on its global thread pool,
// under locks that ThreadSanitizer cannot see, so two pool threads sharing Qt's buffers look
// unordered. With one lasting pool thread they stay ordered, and what the sanitizer reports
// is left to our own threads.

#include <QCoreApplication>
#include <QThreadPool>

namespace {

void one_lasting_pool_thread()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(one_lasting_pool_thread)
