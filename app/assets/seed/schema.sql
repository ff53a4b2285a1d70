-- The question bank's tables. `id` is the primary key of every table: the
-- incremental update replaces rows with INSERT OR REPLACE by id.
CREATE TABLE Subject (
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  orderNum INTEGER NOT NULL DEFAULT 0,
  enable INTEGER NOT NULL DEFAULT 1,
  isAdvanced INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Chapter (
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  subjectid TEXT NOT NULL,
  bookurl TEXT,
  orderNum INTEGER NOT NULL DEFAULT 0,
  pid TEXT
);

CREATE TABLE KnowledgePoint (
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  subjectid TEXT NOT NULL,
  chapterid TEXT,
  orderNum INTEGER NOT NULL DEFAULT 0,
  pid TEXT
);

CREATE TABLE TestPaper (
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  subjectid TEXT NOT NULL,
  year INTEGER,
  score INTEGER,
  passScore INTEGER,
  duration INTEGER,
  orderNum INTEGER NOT NULL DEFAULT 0
);

-- type: 0 choice, 1 case analysis, 2 essay. content: for a choice question the
-- options as a JSON list of {key, content}; for the others the sub-questions as
-- a JSON list of {content}.
-- Text may be stored as Base64 of its UTF-8 bytes. parse: the analysis,
-- enciphered when the seed is built (values written "enc:<text>" here).
CREATE TABLE Question (
  id TEXT PRIMARY KEY NOT NULL,
  title TEXT,
  content TEXT,
  type INTEGER,
  parse TEXT,
  analysis TEXT,
  score INTEGER,
  rightanswer TEXT,
  knowledgepointid TEXT,
  knowledgepoint TEXT,
  testpaperid TEXT,
  testpaper TEXT,
  chapterid TEXT,
  chapter TEXT,
  subjectid TEXT,
  rowVersion INTEGER,
  orderNum INTEGER,
  newest INTEGER
);
