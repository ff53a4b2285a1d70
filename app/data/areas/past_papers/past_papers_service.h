#pragma once

#include <QString>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/past_papers/past_paper_filters.h"

namespace pellbrook {

class InitApiService;

// The past papers of a subject as the server lists them, with the signed-in
// user's statistics.
class PastPapersService {
 public:
  explicit PastPapersService(std::shared_ptr<InitApiService> init) : init_(std::move(init)) {}

  // The listed papers that have questions (a count above 0), in the server's
  // order. A refusal fails with the server's words (`message` first); a list
  // of the wrong shape fails too.
  QCoro::Task<PastPaperList> listedPapers(QString subjectId);

 private:
  std::shared_ptr<InitApiService> init_;
};

// Over the shared client's catalogue endpoints (initApiServiceProvider).
extern const state::Provider<std::shared_ptr<PastPapersService>> pastPapersServiceProvider;

}  // namespace pellbrook
