/*
 * Defines the two chapter providers, keyed by subject id. Each ties its entry to the signed-in
 * user, then returns the catalogue service's task for that subject.
 */
#include "data/areas/catalogue/catalogue_providers.h"

#include "core/async/holding.h"
#include "data/areas/catalogue/catalogue_service.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {

const state::FutureProviderFamily<std::vector<FlatChapter>, QString> chapterListFlatProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(catalogueServiceProvider);
      // The service is handed over with its task: the task runs a member function, and the local
      // pointer ends when this lambda returns.
      return holding(service, service->chapterListFlat(subjectId));
    },
    QStringLiteral("chapterListFlatProvider"));

const state::FutureProviderFamily<std::vector<ChapterNode>, QString> chapterTreeProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(catalogueServiceProvider);
      return holding(service, service->chapterTree(subjectId));
    },
    QStringLiteral("chapterTreeProvider"));

}  // namespace pellbrook
